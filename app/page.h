// What the web page reads of the viewer, for its map of the rays (the last frame's ray end
// points and camera, the grid, each wall letter's average colour) and its explanation of one
// (the trace of a screen column), and the frame's end.
#pragma once

#include <cstdint>

// Tells the page that a frame has ended: called by the frame loop after the frame's pause
// and before the status line and the next event poll. Calls the function the page set as
// Module.onFrameEnd, if any; the page hands on the keys of the pause there and draws its
// map of the frame. Web build only.
void PAGE_FRAMEEND();

// Each returns a pointer into the viewer's memory, which the page reads through its typed
// views of the heap; the data stays valid until the next frame step. Called by the page
// between frames (while the frame loop pauses), never from the viewer's own code.
extern "C" {

// The end points of the last frame's 400 rays, x then y per column, column 0 (the left edge
// of the picture) first, as RC_ENDPOINTS gives them; nullptr before the first frame.
const float* PAGE_RAYENDS();

// The camera of the last frame: x, y, then the unit direction's x and y.
const float* PAGE_CAMERA();

// The grid's 66 x 66 character cells, [x][y]: cell (x, y) is byte x * 66 + y.
const uint8_t* PAGE_GRID();

// Each wall letter's average texel colour, 'A' first, as 0xRRGGBB, from the loaded bank (the
// magenta stand-in for a letter whose file did not load). Computed at each call: the page
// calls it once, after the first frame.
const uint32_t* PAGE_WALLCOLOURS();

// The trace of screen column c (0 ... 399) of the last frame, as RC_TRACECOLUMN gives it:
// the record's 4-byte words, read by the names PAGE_TRACEFIELDS gives; nullptr for a column
// outside the screen or before the first frame. Costs nothing unless the page asks.
struct RC_TRACE;
const RC_TRACE* PAGE_TRACE(int c);

// The trace's fields in record order, "name:word:f" (a float) or "name:word:i" (a 32-bit
// integer), separated by spaces, ending in "steps:FIRST:WORDS": the march's steps start at
// word FIRST, WORDS words each, fields as PAGE_STEPFIELDS lists them.
const char* PAGE_TRACEFIELDS();
const char* PAGE_STEPFIELDS();

// The texture column the last PAGE_TRACE's wall showed, its H texels from row 0 as 0xRRGGBB
// (from the darkened copy where the column used it); nullptr for the void block.
const uint32_t* PAGE_TRACETEXELS();
}
