// Depth buffer: the depth of every pixel of the frame in hundredths of a cell, and the
// frame's largest wall distance.
#pragma once

#include "render/screen.h"
#include "render/simd.h"

#include <cstdint>

// Depth of every pixel of each column (rows 0 ... 299) and of the column itself (row 300),
// in hundredths of a cell: all 301 entries of a column hold trunc(100 * perpDist).
extern int16_t ZBUFFER[SYS_WIDTH][SYS_HEIGHT + 1];

// The largest perpendicular wall distance of the last frame.
extern float ZBUFFERMDW;

// Starts a frame's depths: the largest distance so far is 0.
void ZB_START();

// Column c's ray met its wall at perpendicular distance perpDist: all 301 depth entries of
// the column, and the frame's largest distance if this one is larger.
void ZB_COLUMN(int c, float perpDist);

// A way of writing a whole frame's depths: ZB_START, then ZB_COLUMN for every column c from
// 0 to 399 at the perpendicular distance of its ray, rays.perpDist[c].
struct RC_RAYARRAYS;
using ZB_DEPTHFN = void (*)(const RC_RAYARRAYS& rays);

// The frame's depths one column at a time through ZB_COLUMN's stores.
void ZB_ALL(const RC_RAYARRAYS& rays);

// The same depths with AVX2, the buffer as one run of aligned 32-byte stores. Only where the
// processor has AVX2.
void ZB_ALL_AVX2(const RC_RAYARRAYS& rays);

// The whole-frame depth kernels' calls by level, counted in debug builds.
extern SIMD_COUNTS ZB_RUNS;
