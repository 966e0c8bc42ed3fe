// Reference renderer: the frame one ray and one column at a time, the straightforward
// loops that every faster way of drawing is checked and timed against.
#pragma once

#include "render/raycast.h"

#include <cstdint>

// Casts the ray at cameraX (-1 left edge ... +1 right edge) from the camera's position,
// through the camera plane CAM_PLX, CAM_PLY.
RC_RAY RC_CAST(float cameraX);

// Draws column c of the frame into s, and its depths, for a ray that met the cell character hit
// across a grid line of axis side (0: x, 1: y) at perpendicular distance perpDist, seen
// from (posX, posY): each of the 300 rows in turn, ceiling, wall or floor.
void DRAW_COLUMN(SYS_ROWS s, int c, uint8_t hit, int side, float perpDist, float rayDirX,
                 float rayDirY, float posX, float posY);

// The whole frame into s: the camera plane, then for each column from the left edge its ray
// (cameraX from -1, 0.005 added column by column) and its drawing.
void REF_DRAW(SYS_ROWS s);
