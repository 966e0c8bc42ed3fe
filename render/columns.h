// Column drawing and depth buffer: writes each column's ceiling, wall slice and floor
// straight into the surface's pixels. The only code that touches pixel memory.
#pragma once

#include "render/raycast.h"

#include <cstdint>

constexpr int COL_WIDTH = SYS_WIDTH;
constexpr int COL_HEIGHT = SYS_HEIGHT;
constexpr int COL_HORIZON = 150;

// Depth of every pixel of each column (rows 0 ... 299) and of the column itself (row 300),
// in hundredths of a cell: all 301 entries of a column hold trunc(100 * perpDist).
extern int16_t ZBUFFER[COL_WIDTH][COL_HEIGHT + 1];

// Whether the wall drawing may use AVX2: set at start-up from the processor. Tests turn
// it off to check that the other paths draw the same frames.
extern bool COL_AVX2;

// Draws column c of the frame for a ray that met the cell character hit across a grid
// line of axis side (0: x, 1: y) at perpendicular distance perpDist.
void DRAW_COLUMN(int c, uint8_t hit, int side, float perpDist, float rayDirX, float rayDirY,
                 float posX, float posY);

// Draws all 400 columns of the frame from its rays (column 0 first), with the same pixels
// and depths as DRAW_COLUMN gives column by column.
void DRAW_COLUMNS(const RC_RAY* rays, float posX, float posY);
