// Ray casting: one ray per screen column from the camera through the grid, stepping from
// grid line to grid line until it meets a wall cell, with an approximate square root.
#pragma once

#include "app/shell.h"

#include <cstdint>

// Camera plane: the direction turned by +90 degrees and scaled by CAM_FOV, recomputed at
// the start of every frame.
extern float CAM_PLX;
extern float CAM_PLY;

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

// The largest perpendicular wall distance of the last frame.
extern float ZBUFFERMDW;

// The rays of the last frame, column 0 (left edge) first.
extern RC_RAY RC_RAYS[RC_COLUMNS];

// Approximate square root: the bit-trick reciprocal root with one Newton step, inverted.
// Slightly above the true root (by at most about two parts in a thousand).
float SQRT3(float x);

// Casts the ray at cameraX (-1 left edge ... +1 right edge) from the camera's position,
// through the plane CAM_PLX, CAM_PLY.
RC_RAY RC_CAST(float cameraX);

// The ray half of a frame: sets the camera plane, casts the 400 rays (the same rays as
// RC_CAST, four at a time) into RC_RAYS and sets ZBUFFERMDW. Draws nothing.
void RC_CASTALL();

// Draws one frame into the surface: RC_CASTALL, then the column drawing from RC_RAYS.
void DRAW_RC();
