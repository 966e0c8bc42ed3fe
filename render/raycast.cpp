// The ray march: the frame's 400 rays cast four at a time in the compiler's portable vector
// types, two groups of four side by side, each lane exactly the one-ray loop of RC_CAST.
#include "render/raycast.h"

#include "render/bitcast.h"
#include "world/camera.h"
#include "world/map.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>

RC_RAYARRAYS RC_RAYS;
#ifndef NDEBUG
uint64_t RC_RUNS[SIMD_LEVELS];
#endif

float SQRT3(float x) {
    float half = 0.5f * x;
    uint32_t i = BIT_CAST<uint32_t>(x);
    i = 0x5F3759DF - (i >> 1);
    float y = BIT_CAST<float>(i);
    y = y * (1.5f - half * y * y);
    return 1.0f / y;
}

namespace {

// Four rays side by side in the compiler's portable vector types, each lane computing
// exactly what RC_CAST computes for its ray, operation for operation.
typedef float RC_V4F __attribute__((vector_size(16)));
typedef int32_t RC_V4I __attribute__((vector_size(16)));
typedef uint32_t RC_V4U __attribute__((vector_size(16)));

RC_V4F RC_SPLAT(float x) {
    return RC_V4F{x, x, x, x};
}

RC_V4I RC_SPLATI(int32_t x) {
    return RC_V4I{x, x, x, x};
}

// RC_LANES[m]: all ones in the lanes whose bit is set in m.
constexpr RC_V4I RC_LANES[16] = {
    {0, 0, 0, 0},   {-1, 0, 0, 0},   {0, -1, 0, 0},   {-1, -1, 0, 0},
    {0, 0, -1, 0},  {-1, 0, -1, 0},  {0, -1, -1, 0},  {-1, -1, -1, 0},
    {0, 0, 0, -1},  {-1, 0, 0, -1},  {0, -1, 0, -1},  {-1, -1, 0, -1},
    {0, 0, -1, -1}, {-1, 0, -1, -1}, {0, -1, -1, -1}, {-1, -1, -1, -1}};

RC_V4F RC_SQRT3V(RC_V4F x) {
    const RC_V4F half = 0.5f * x;
    RC_V4U i = BIT_CAST<RC_V4U>(x);
    i = 0x5F3759DF - (i >> 1);
    RC_V4F y = BIT_CAST<RC_V4F>(i);
    y = y * (1.5f - half * y * y);
    return 1.0f / y;
}

// The wall cells of MAP_CGRID as flags, flat index x * MAP_SIZE + y, plus one cell past
// the grid that is never a wall: a ray that has met its wall is parked there, so the
// march tests each step with one load per ray and no per-ray mask. Rebuilt, with the
// clearance table, whenever the grid differs from the one the flags were made from.
constexpr int RC_PARK = MAP_SIZE * MAP_SIZE;
uint8_t RC_WALLS[RC_PARK + 1];
uint8_t RC_WALLSOF[MAP_SIZE][MAP_SIZE];
bool RC_WALLSMADE = false;

// The clearance table's plane for the quadrant stepping (stepX, stepY). reach[x][y] is the
// number of whole layers i + j = 0, 1, ... from (x, y) in the quadrant that are all open:
// 0 on a wall, else 1 plus the smaller of the two neighbours' (the cells at i + j <= m
// are the cell itself and those at i + j <= m - 1 from the next cell in x or in y). Cells
// outside the grid reach 0, like walls.
void RC_CLEARPLANE(int stepX, int stepY, uint8_t* plane) {
    static int reach[MAP_SIZE][MAP_SIZE];
    const auto at = [](int x, int y) {
        return x < 0 || x >= MAP_SIZE || y < 0 || y >= MAP_SIZE ? 0 : reach[x][y];
    };
    // The far corner first, so that both neighbours are known.
    for (int i = 0; i < MAP_SIZE; ++i) {
        const int x = stepX > 0 ? MAP_SIZE - 1 - i : i;
        for (int j = 0; j < MAP_SIZE; ++j) {
            const int y = stepY > 0 ? MAP_SIZE - 1 - j : j;
            const int clear = std::min(at(x + stepX, y), at(x, y + stepY));
            const bool wall = RC_WALLS[x * MAP_SIZE + y] != 0;
            reach[x][y] = wall ? 0 : 1 + clear;
            plane[x * MAP_SIZE + y] =
                static_cast<uint8_t>((wall ? RC_WALLBIT : 0) | std::min(clear, RC_SKIPMAX));
        }
    }
}

} // namespace

uint8_t RC_CLEAR[RC_CLEARPARK + 1];

#ifndef NDEBUG
long RC_SKIPS[4][RC_SKIPMAX + 1];
#endif

const float* RC_CAMERAXS() {
    static const auto cameraX = [] {
        std::array<float, RC_COLUMNS> x{};
        x[0] = -1.0f;
        for (int c = 1; c < RC_COLUMNS; ++c) x[c] = x[c - 1] + 0.005f;
        return x;
    }();
    return cameraX.data();
}

void RC_GRIDFLAGS() {
    if (RC_WALLSMADE && std::memcmp(RC_WALLSOF, MAP_CGRID, sizeof RC_WALLSOF) == 0) return;
    std::memcpy(RC_WALLSOF, MAP_CGRID, sizeof RC_WALLSOF);
    for (int x = 0; x < MAP_SIZE; ++x) {
        for (int y = 0; y < MAP_SIZE; ++y) RC_WALLS[x * MAP_SIZE + y] = MAP_BWALLS[MAP_CGRID[x][y]];
    }
    RC_WALLS[RC_PARK] = 0;
    for (bool negX : {false, true}) {
        for (bool negY : {false, true}) {
            RC_CLEARPLANE(negX ? -1 : 1, negY ? -1 : 1,
                          &RC_CLEAR[RC_QUADRANT(negX, negY) * RC_PLANE]);
        }
    }
    RC_CLEAR[RC_CLEARPARK] = RC_SKIPMAX;
    RC_WALLSMADE = true;
}

namespace {

// Four rays in flight, lane l for column c0 + l.
struct RC_FOUR {
    RC_V4F rayDirX, rayDirY;
    RC_V4F sideDistX, sideDistY;
    // The ray lengths between grid lines; zero once the lane's ray has met a wall.
    RC_V4F stepLenX, stepLenY;
    // Masks: all ones where the ray goes towards -x (resp. -y).
    RC_V4I negX, negY;
    // Each lane walks the flat index of its cell in MAP_CGRID, x * MAP_SIZE + y; the
    // steps are zero once the lane's ray has met a wall, and its cell is RC_PARK.
    RC_V4I cell, cellStepX, cellStepY;
    // Where and across which axis each lane's ray met its wall.
    RC_V4I hitCell, side;
};

// Aims the rays of the four columns at cameraX[0 ... 3]: their directions (a zero
// component made 0.00001), the ray lengths between grid lines and to the first grid lines.
void RC_AIM4(const float* cameraX, RC_FOUR& f) {
    const float posX = CAM_X;
    const float posY = CAM_Y;
    const int32_t mapX0 = static_cast<int8_t>(static_cast<int>(posX));
    const int32_t mapY0 = static_cast<int8_t>(static_cast<int>(posY));
    // The march checks only the flat cell index, so the camera's cell must lie inside the
    // border walls for every ray to stop before leaving the grid.
    assert(mapX0 >= 1 && mapX0 < MAP_SIZE - 1 && mapY0 >= 1 && mapY0 < MAP_SIZE - 1);
    const RC_V4F cx = {cameraX[0], cameraX[1], cameraX[2], cameraX[3]};
    RC_V4F rayDirX = cx * CAM_PLX + CAM_VX;
    RC_V4F rayDirY = cx * CAM_PLY + CAM_VY;
    rayDirY = rayDirY == 0 ? RC_SPLAT(0.00001f) : rayDirY;
    rayDirX = rayDirX == 0 ? RC_SPLAT(0.00001f) : rayDirX;

    const RC_V4F a = rayDirX * rayDirX;
    const RC_V4F b = rayDirY * rayDirY;
    const RC_V4F deltaDistX = RC_SQRT3V(1.0f + b / a);
    const RC_V4F deltaDistY = RC_SQRT3V(1.0f + a / b);

    f.rayDirX = rayDirX;
    f.rayDirY = rayDirY;
    f.negX = rayDirX < 0;
    f.negY = rayDirY < 0;
    const float fromX0 = posX - static_cast<float>(mapX0);
    const float toX1 = static_cast<float>(mapX0 + 1) - posX;
    const float fromY0 = posY - static_cast<float>(mapY0);
    const float toY1 = static_cast<float>(mapY0 + 1) - posY;
    f.sideDistX = f.negX ? fromX0 * deltaDistX : toX1 * deltaDistX;
    f.sideDistY = f.negY ? fromY0 * deltaDistY : toY1 * deltaDistY;
    f.stepLenX = deltaDistX;
    f.stepLenY = deltaDistY;
    f.cell = RC_SPLATI(mapX0 * MAP_SIZE + mapY0);
    f.cellStepX = f.negX ? RC_SPLATI(-MAP_SIZE) : RC_SPLATI(MAP_SIZE);
    f.cellStepY = f.negY | 1;
    f.hitCell = RC_SPLATI(0);
    f.side = RC_SPLATI(0);
}

// One step of the march for four rays in lock step: a lane whose ray has met a wall gets
// zero steps and zero lengths and is parked on a cell that is never a wall, so it stays
// put while the others go on, and the step tests its four cells with one branch.
//
// Each lane lands on the cell RC_CAST lands on. Its side distances start from the same
// operations and grow by the same additions in the same order, so they are the same
// singles at every step; the step is in x exactly where sideDistX < sideDistY, the strict
// comparison of the one-ray loop, so on a tie it goes in y as that loop does. The lane
// stops at the first wall cell after its first step, as the loop's test at the end of
// each step does, and a parked lane's additions of +0 and zero cell steps change nothing
// that RC_LAND4 reads.
inline void RC_STEP4(RC_FOUR& f, unsigned& going) {
    const RC_V4I inX = f.sideDistX < f.sideDistY;
    // A lane adds its length or +0, which leaves its (never negative) sum as it is.
    f.sideDistX += BIT_CAST<RC_V4F>(BIT_CAST<RC_V4I>(f.stepLenX) & inX);
    f.sideDistY += BIT_CAST<RC_V4F>(BIT_CAST<RC_V4I>(f.stepLenY) & ~inX);
    f.cell += (f.cellStepX & inX) | (f.cellStepY & ~inX);
    uint32_t at[4];
    std::memcpy(at, &f.cell, sizeof at);
    for (int l = 0; l < 4; ++l) assert(at[l] <= static_cast<uint32_t>(RC_PARK));
    if ((RC_WALLS[at[0]] | RC_WALLS[at[1]] | RC_WALLS[at[2]] | RC_WALLS[at[3]]) == 0) return;
    const unsigned met =
        RC_WALLS[at[0]] | RC_WALLS[at[1]] << 1 | RC_WALLS[at[2]] << 2 | RC_WALLS[at[3]] << 3;
    going &= ~met;
    const RC_V4I stopped = RC_LANES[met];
    const RC_V4I kept = ~stopped;
    f.side |= stopped & ~inX & 1;
    f.hitCell |= stopped & f.cell;
    f.cell = (f.cell & kept) | (stopped & RC_PARK);
    f.stepLenX = BIT_CAST<RC_V4F>(BIT_CAST<RC_V4I>(f.stepLenX) & kept);
    f.stepLenY = BIT_CAST<RC_V4F>(BIT_CAST<RC_V4I>(f.stepLenY) & kept);
    f.cellStepX &= kept;
    f.cellStepY &= kept;
}

// The march for two groups of four rays side by side, so that the two chains of additions
// overlap. A group that has finished steps on with all its rays parked.
void RC_MARCH8(RC_FOUR& f, RC_FOUR& g) {
    unsigned goingF = 0xF, goingG = 0xF;
    do {
        RC_STEP4(f, goingF);
        RC_STEP4(g, goingG);
    } while ((goingF | goingG) != 0);
}

// Where the four rays of columns c0 ... c0 + 3 landed, into RC_RAYS: the wall cell, its
// character and the perpendicular distance, at least 0.001.
void RC_LAND4(const RC_FOUR& f, int c0) {
    const float posX = CAM_X;
    const float posY = CAM_Y;
    // The cell's x and y from its flat index: the division of two exact small whole
    // numbers, correctly rounded, never reaches the next whole number.
    const RC_V4F cell = __builtin_convertvector(f.hitCell, RC_V4F);
    const RC_V4I mapX = __builtin_convertvector(cell / static_cast<float>(MAP_SIZE), RC_V4I);
    const RC_V4I mapY = f.hitCell - mapX * MAP_SIZE;
    // The distance across the side the ray met: one division per ray, on the operands
    // of that side.
    const RC_V4F fromX =
        __builtin_convertvector(mapX, RC_V4F) - posX + __builtin_convertvector(f.negX & 1, RC_V4F);
    const RC_V4F fromY =
        __builtin_convertvector(mapY, RC_V4F) - posY + __builtin_convertvector(f.negY & 1, RC_V4F);
    RC_V4F perpDist = f.side == 0 ? fromX / f.rayDirX : fromY / f.rayDirY;
    perpDist = perpDist < 0.001f ? RC_SPLAT(0.001f) : perpDist;
    for (int l = 0; l < 4; ++l) {
        RC_RAYS.hit[c0 + l] = MAP_CGRID[mapX[l]][mapY[l]];
        RC_RAYS.mapX[c0 + l] = static_cast<int8_t>(mapX[l]);
        RC_RAYS.mapY[c0 + l] = static_cast<int8_t>(mapY[l]);
    }
    std::memcpy(&RC_RAYS.side[c0], &f.side, sizeof f.side);
    std::memcpy(&RC_RAYS.perpDist[c0], &perpDist, sizeof perpDist);
    std::memcpy(&RC_RAYS.rayDirX[c0], &f.rayDirX, sizeof f.rayDirX);
    std::memcpy(&RC_RAYS.rayDirY[c0], &f.rayDirY, sizeof f.rayDirY);
}

} // namespace

void RC_CASTALL() {
    SIMD_RAN(RC_RUNS, SIMD_PORTABLE);
    RC_GRIDFLAGS();
    CAM_PLANE();
    const float* const cameraX = RC_CAMERAXS();
    // Aiming, marching and landing run as three passes over the frame, so that the
    // branch-free arithmetic of many rays overlaps instead of waiting on the marches.
    static_assert(RC_COLUMNS % 8 == 0);
    RC_FOUR four[RC_COLUMNS / 4];
    for (int g = 0; g < RC_COLUMNS / 4; ++g) RC_AIM4(&cameraX[4 * g], four[g]);
    for (int g = 0; g < RC_COLUMNS / 4; g += 2) RC_MARCH8(four[g], four[g + 1]);
    for (int g = 0; g < RC_COLUMNS / 4; ++g) RC_LAND4(four[g], 4 * g);
}
