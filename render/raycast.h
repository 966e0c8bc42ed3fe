// Ray casting: one ray per screen column from the camera through the grid, stepping from
// grid line to grid line until it meets a wall cell, with an approximate square root.
#pragma once

#include "render/screen.h"
#include "render/simd.h"
#include "world/map.h"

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

// The rays of a whole frame, one array per field of RC_RAY, index c for column c (column 0
// the left edge). Each array starts on a 32-byte boundary, so that the marches store and the
// plans and the depth buffer load eight rays' field as one whole vector.
struct RC_RAYARRAYS {
    alignas(32) uint8_t hit[RC_COLUMNS];
    alignas(32) int8_t mapX[RC_COLUMNS];
    alignas(32) int8_t mapY[RC_COLUMNS];
    alignas(32) int32_t side[RC_COLUMNS];
    alignas(32) float perpDist[RC_COLUMNS];
    alignas(32) float rayDirX[RC_COLUMNS];
    alignas(32) float rayDirY[RC_COLUMNS];
};

// The rays of the last frame cast by a march.
extern RC_RAYARRAYS RC_RAYS;

// Column c's ray of a frame as one record, for code that reads a ray's fields together.
inline RC_RAY RC_RAYOF(const RC_RAYARRAYS& rays, int c) {
    return RC_RAY{rays.hit[c],      rays.mapX[c],    rays.mapY[c],   rays.side[c],
                  rays.perpDist[c], rays.rayDirX[c], rays.rayDirY[c]};
}

// Approximate square root: the bit-trick reciprocal root with one Newton step, inverted.
// Slightly above the true root (by at most about two parts in a thousand).
float SQRT3(float x);

// A way of casting the ray half of a frame: sets the camera plane and casts the 400 rays
// into RC_RAYS, the same rays as RC_CAST gives one at a time. Draws nothing.
using RC_MARCHFN = void (*)();

// The ray half of a frame through the compiler's portable vectors, four rays at a time.
void RC_CASTALL();

// The ray half of a frame with AVX2, eight rays to a register, testing the grid only where
// the clearance table says a wall may be near. Only where the processor has AVX2.
void RC_CASTALL_AVX2();

// The same with AVX-512, sixteen rays to a register. Only where the processor has AVX2,
// AVX-512F and AVX-512VL.
void RC_CASTALL_AVX512();

// The marches' calls by level, counted in debug builds.
extern SIMD_COUNTS RC_RUNS;

// The clearance table: for each of a ray's four quadrants (RC_QUADRANT) a plane of
// MAP_SIZE x MAP_SIZE entries, flat index x * MAP_SIZE + y, then one park entry that is
// never a wall and has the largest clearance. An entry holds RC_WALLBIT if its cell is a
// wall, and in its low bits how many steps a ray of that quadrant can take from the cell
// and surely meet no wall: K means every cell (x + i * stepX, y + j * stepY) with
// 1 <= i + j <= K lies inside the grid and is open (capped at RC_SKIPMAX). A ray's every
// step is one cell in x or in y in its quadrant's directions, so its next K cells are all
// among those: none of them would stop it. Cells outside the grid count as walls, so the
// clearance never carries a ray out of the grid, even where the border has been opened.
constexpr int RC_PLANE = MAP_SIZE * MAP_SIZE;
constexpr int RC_CLEARPARK = 4 * RC_PLANE;
constexpr uint8_t RC_WALLBIT = 0x80;
// A larger cap saves few tested steps and no time.
constexpr int RC_SKIPMAX = 15;
extern uint8_t RC_CLEAR[RC_CLEARPARK + 1];

// A ray's quadrant: 2 if it goes towards -x, plus 1 if towards -y.
constexpr int RC_QUADRANT(bool negX, bool negY) {
    return (negX ? 2 : 0) + (negY ? 1 : 0);
}

// Each column's cameraX, column 0 first: -1, then 0.005 added column by column, as the
// reference accumulates it.
const float* RC_CAMERAXS();

// Rebuilds the marches' wall flags and the clearance table if the grid differs from the
// one they were made from. Each march calls it first.
void RC_GRIDFLAGS();

#if defined(__x86_64__)
#include <immintrin.h>

// For the AVX2 and AVX-512 marches.
// Eight rays in flight, lane l for column c0 + l.
struct RC_EIGHT {
    __m256 rayDirX, rayDirY;
    __m256 sideDistX, sideDistY;
    // The ray lengths between grid lines; zero once the lane's ray has met a wall.
    __m256 stepLenX, stepLenY;
    // Masks: all ones where the ray goes towards -x (resp. -y).
    __m256i negX, negY;
    // Each lane walks the index of its cell in its quadrant's plane of RC_CLEAR; the steps
    // are zero once the lane's ray has met a wall, and its index is RC_CLEARPARK.
    __m256i cell, cellStepX, cellStepY;
    // Where (as that index) and across which axis each lane's ray met its wall.
    __m256i hitCell, side;
};

// Aims the rays of the eight columns at cameraX[0 ... 7], the operations of RC_CAST in
// its order: the directions (a zero component made 0.00001), the ray lengths between grid
// lines and to the first grid lines, and each lane's first index in its quadrant's plane.
// Only where the processor has AVX2.
void RC_AIM8(const float* cameraX, RC_EIGHT& e);

// Where the eight rays of columns c0 ... c0 + 7 (c0 a multiple of 8) landed, into RC_RAYS:
// the wall cell, its character and the perpendicular distance, at least 0.001, by the
// operations of RC_CAST. Only where the processor has AVX2.
void RC_LAND8(const RC_EIGHT& e, int c0);
#endif

#ifndef NDEBUG
// Debug builds count the AVX2 march's skips: [quadrant][k] counts the rays of that quadrant
// that took k steps without a test of the grid (k = 0: a step tested at once). For tests.
extern long RC_SKIPS[4][RC_SKIPMAX + 1];
#endif
