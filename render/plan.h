// Column planning: what one column of the frame shows, reduced to three runs of rows
// (ceiling, wall, floor) and the texture column and rows its wall runs over.
#pragma once

#include "render/screen.h"

#include <cstdint>

constexpr int COL_WIDTH = SYS_WIDTH;
constexpr int COL_HEIGHT = SYS_HEIGHT;
constexpr int COL_HORIZON = 150;

// One column's plan: rows [0, ceilEnd) show the ceiling, [ceilEnd, wallEnd) the wall and
// [wallEnd, 300) the floor. texel is the texture column (nullptr for the void block) of H
// rows; texPos is the texture row of the next wall row and grows by step per wall row.
struct COL_SPAN {
    const uint32_t* texel;
    int32_t ceilEnd;
    int32_t wallEnd;
    int32_t H;
    float texPos;
    float step;
};

// Into span, the plan of a column whose ray met the cell character hit across a grid line
// of axis side (0: x, 1: y) at perpendicular distance perpDist, seen from (posX, posY).
// Written in place field by field: a plan returned by value is copied out with wider loads
// than the stores that made it, which stalls the frame's loop over its 400 columns.
void COL_PLAN(uint8_t hit, int side, float perpDist, float rayDirX, float rayDirY, float posX,
              float posY, COL_SPAN& span);

// The plans of the frame's columns, column 0 first, as the last COL_PLANFN made them.
extern COL_SPAN COL_SPANS[COL_WIDTH];

// A way of planning all the frame's columns: into span[c], for c from 0 to 399, what
// COL_PLAN gives for the ray of column c (the fields of index c in rays), seen from
// (posX, posY).
struct RC_RAYARRAYS;
using COL_PLANFN = void (*)(const RC_RAYARRAYS& rays, float posX, float posY, COL_SPAN* span);

// The columns planned one at a time through COL_PLAN.
void COL_PLANALL(const RC_RAYARRAYS& rays, float posX, float posY, COL_SPAN* span);

// The same plans with AVX2, eight columns at a time. Only where the processor has AVX2.
void COL_PLANALL_AVX2(const RC_RAYARRAYS& rays, float posX, float posY, COL_SPAN* span);

// The texture row a wall row at texPos shows, in a texture of H rows.
//
// texPos starts at 0 or above and only grows, so only the last row can need the clamp.
// Where the slice's height lineH fits 16 bits (perpDist of 300 / 32767, about 0.00916,
// or more), the clamp never changes a pixel: a column draws at most lineH + 1 rows from
// the slice's top, so its last texPos is at most lineH * step = H - H / (lineH + 1),
// which is at least H / 32768 below H, while the roundings of the start and of up to 300
// additions stay below 302 half units in the last place of a number under H, about
// H / 55000. Nearer walls have no defined picture; the clamp keeps them inside the
// texture.
inline int32_t COL_TEXROW(float texPos, int32_t H) {
    const auto row = static_cast<int32_t>(texPos);
    return row < H - 1 ? row : H - 1;
}
