// Ray casting: one ray per screen column from the camera through the grid, stepping from
// grid line to grid line until it meets a wall cell, with an approximate square root.
#pragma once

#include "render/screen.h"

#include <cstdint>

// One ray per screen column.
constexpr int RC_COLUMNS = SYS_WIDTH;

// What one column's ray found: the wall cell's character and position, the axis of the
// last grid line crossed (0: x, 1: y), the perpendicular distance (at least 0.001) and
// the ray direction.
struct RC_RAY {
    uint8_t hit;
    int8_t mapX;
    int8_t mapY;
    int side;
    float perpDist;
    float rayDirX;
    float rayDirY;
};

// The rays of the last frame cast by RC_CASTALL, column 0 (left edge) first.
extern RC_RAY RC_RAYS[RC_COLUMNS];

// Approximate square root: the bit-trick reciprocal root with one Newton step, inverted.
// Slightly above the true root (by at most about two parts in a thousand).
float SQRT3(float x);

// A way of casting the ray half of a frame: sets the camera plane and casts the 400 rays
// into RC_RAYS, the same rays as RC_CAST gives one at a time. Draws nothing.
using RC_MARCHFN = void (*)();

// The ray half of a frame through the compiler's portable vectors, four rays at a time.
void RC_CASTALL();
