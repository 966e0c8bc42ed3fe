// What the web page reads of the viewer, for its map of the rays (the last frame's ray end
// points and camera, the grid, each wall letter's average colour), and the frame's end.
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
}
