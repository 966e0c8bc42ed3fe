// The screen: its fixed 400 x 300 size and the frame buffer the renderer draws into, rows
// of pixels that the shell takes from the window's surface.
#pragma once

#include <cstdint>

// Screen geometry: 400 columns by 300 rows, fixed.
constexpr int SYS_WIDTH = 400;
constexpr int SYS_HEIGHT = 300;

// A frame buffer: 300 rows of at least 400 32-bit pixels each, row r starting at
// pixels + r * stride, written as raw pixel values.
struct SYS_ROWS {
    uint32_t* pixels;
    int32_t stride;
};
