// Ray trace of one screen column: the reference march and the column's plan written out
// once more with the same single-precision operations, every intermediate figure kept.
#include "render/trace.h"

#include "render/plan.h"
#include "render/raycast.h"
#include "textures/bank.h"
#include "world/camera.h"

#include <algorithm>

#define RC_FIELD(record, name, real)                                                               \
    { #name, offsetof(record, name) / 4, real }
#define RC_INT(name) RC_FIELD(RC_TRACE, name, false)
#define RC_REAL(name) RC_FIELD(RC_TRACE, name, true)

constexpr RC_TRACEFIELD RC_TRACEFIELDS[] = {
    RC_REAL(posX),       RC_REAL(posY),       RC_REAL(dirX),    RC_REAL(dirY),
    RC_REAL(planeX),     RC_REAL(planeY),     RC_INT(mapX0),    RC_INT(mapY0),
    RC_INT(column),      RC_REAL(cameraX),    RC_REAL(rayDirX), RC_REAL(rayDirY),
    RC_INT(zeroX),       RC_INT(zeroY),       RC_REAL(a),       RC_REAL(b),
    RC_REAL(deltaDistX), RC_REAL(deltaDistY), RC_INT(stepX),    RC_INT(stepY),
    RC_REAL(sideDistX),  RC_REAL(sideDistY),  RC_INT(count),    RC_INT(hit),
    RC_INT(mapX),        RC_INT(mapY),        RC_INT(side),     RC_REAL(perpNum),
    RC_REAL(perpRaw),    RC_REAL(perpDist),   RC_INT(clamped),  RC_INT(lineH),
    RC_INT(lift),        RC_INT(start),       RC_INT(top),      RC_INT(bottom),
    RC_REAL(wallSum),    RC_REAL(wallX),      RC_INT(W),        RC_INT(H),
    RC_INT(texX0),       RC_INT(mirrored),    RC_INT(held),     RC_INT(texX),
    RC_REAL(step),       RC_REAL(texPos),     RC_INT(depth),    RC_INT(darkened),
    RC_INT(ceilEnd),     RC_INT(wallEnd),
};

// Each table names every word of its record once, in order.
template <size_t N> constexpr bool RC_INORDER(const RC_TRACEFIELD (&fields)[N], int words) {
    for (size_t i = 0; i < N; ++i) {
        if (fields[i].word != static_cast<int>(i)) return false;
    }
    return static_cast<int>(N) == words;
}
static_assert(RC_INORDER(RC_TRACEFIELDS, RC_TRACEWORDS));

constexpr RC_TRACEFIELD RC_STEPFIELDS[] = {
    RC_FIELD(RC_TRACESTEP, side, false),     RC_FIELD(RC_TRACESTEP, tie, false),
    RC_FIELD(RC_TRACESTEP, sideDistX, true), RC_FIELD(RC_TRACESTEP, sideDistY, true),
    RC_FIELD(RC_TRACESTEP, sideDist, true),  RC_FIELD(RC_TRACESTEP, mapX, false),
    RC_FIELD(RC_TRACESTEP, mapY, false),     RC_FIELD(RC_TRACESTEP, cell, false),
};
static_assert(RC_INORDER(RC_STEPFIELDS, RC_STEPWORDS));

#undef RC_REAL
#undef RC_INT
#undef RC_FIELD

namespace {

// The column's drawing figures, as the column plan derives them from the ray.
void RC_TRACEDRAWING(RC_TRACE& t) {
    t.depth = static_cast<int16_t>(100 * t.perpDist);
    t.darkened = t.side;
    if (t.hit == '[') {
        // The void block: ceiling down to the horizon row, floor below; no texture.
        t.ceilEnd = COL_HORIZON + 1;
        t.wallEnd = COL_HORIZON + 1;
        return;
    }
    const TTEXTURE& tex = SPR_WT[t.side][t.hit - 'A'];
    // 32-bit figures, where a 16-bit one would overflow for a wall nearer than about 0.00916.
    t.lineH = static_cast<int32_t>(300 / t.perpDist);
    t.lift = static_cast<int32_t>(CAM_Z / t.perpDist * 1.25f);
    t.start = COL_HORIZON - t.lineH + t.lift;
    t.top = t.start < 0 ? 0 : t.start;
    t.bottom = std::min(t.start + t.lineH, COL_HEIGHT - 1);

    t.wallSum = t.side == 1 ? t.posX + t.perpDist * t.rayDirX : t.posY + t.perpDist * t.rayDirY;
    t.wallX = t.wallSum - static_cast<int32_t>(t.wallSum);
    t.W = tex.W;
    t.H = tex.H;
    t.texX0 = static_cast<int32_t>(t.W * t.wallX);
    t.mirrored = (t.side == 1 && t.rayDirY > 0) || (t.side == 0 && t.rayDirX < 0);
    const int32_t texX = t.mirrored ? t.W - t.texX0 - 1 : t.texX0;
    t.texX = std::clamp(texX, 0, t.W - 1);
    t.held = t.texX != texX;

    t.step = static_cast<float>(t.H) / static_cast<float>(t.lineH + 1);
    t.texPos = t.start < 0 ? static_cast<float>(-t.start) * t.step : 0.0f;
    t.ceilEnd = std::min(t.top, COL_HEIGHT);
    t.wallEnd = std::clamp(t.bottom + 1, t.ceilEnd, COL_HEIGHT);
}

} // namespace

bool RC_TRACECOLUMN(int c, RC_TRACE& trace) {
    // The plane is 0.8 long once a frame has been cast, zero before.
    if (c < 0 || c >= RC_COLUMNS || (CAM_PLX == 0 && CAM_PLY == 0)) return false;
    RC_TRACE t{};
    t.posX = CAM_X;
    t.posY = CAM_Y;
    t.dirX = CAM_VX;
    t.dirY = CAM_VY;
    t.planeX = CAM_PLX;
    t.planeY = CAM_PLY;
    t.mapX0 = static_cast<int8_t>(static_cast<int>(t.posX));
    t.mapY0 = static_cast<int8_t>(static_cast<int>(t.posY));

    t.column = c;
    t.cameraX = RC_CAMERAXS()[c];
    t.rayDirX = t.cameraX * t.planeX + t.dirX;
    t.rayDirY = t.cameraX * t.planeY + t.dirY;
    t.zeroY = t.rayDirY == 0;
    if (t.zeroY) t.rayDirY = 0.00001f;
    t.zeroX = t.rayDirX == 0;
    if (t.zeroX) t.rayDirX = 0.00001f;
    t.a = t.rayDirX * t.rayDirX;
    t.b = t.rayDirY * t.rayDirY;
    t.deltaDistX = SQRT3(1.0f + t.b / t.a);
    t.deltaDistY = SQRT3(1.0f + t.a / t.b);
    t.stepX = t.rayDirX < 0 ? -1 : 1;
    t.sideDistX = (t.stepX < 0 ? t.posX - t.mapX0 : t.mapX0 + 1 - t.posX) * t.deltaDistX;
    t.stepY = t.rayDirY < 0 ? -1 : 1;
    t.sideDistY = (t.stepY < 0 ? t.posY - t.mapY0 : t.mapY0 + 1 - t.posY) * t.deltaDistY;

    // The march, a tie stepping in y; the camera's own cell is never tested.
    float sideDistX = t.sideDistX, sideDistY = t.sideDistY;
    int32_t mapX = t.mapX0, mapY = t.mapY0;
    for (;;) {
        // A camera kept inside the border walls never gets here; any other stops the trace
        // before it reads outside the grid.
        if (t.count == RC_TRACESTEPS) return false;
        RC_TRACESTEP& s = t.steps[t.count++];
        s.sideDistX = sideDistX;
        s.sideDistY = sideDistY;
        s.tie = sideDistX == sideDistY;
        if (sideDistX < sideDistY) {
            sideDistX += t.deltaDistX;
            mapX += t.stepX;
            s.side = 0;
            s.sideDist = sideDistX;
        } else {
            sideDistY += t.deltaDistY;
            mapY += t.stepY;
            s.side = 1;
            s.sideDist = sideDistY;
        }
        if (mapX < 0 || mapX >= MAP_SIZE || mapY < 0 || mapY >= MAP_SIZE) return false;
        s.mapX = mapX;
        s.mapY = mapY;
        s.cell = MAP_CGRID[mapX][mapY];
        if (MAP_BWALLS[s.cell]) break;
    }

    const RC_TRACESTEP& last = t.steps[t.count - 1];
    t.hit = last.cell;
    t.mapX = mapX;
    t.mapY = mapY;
    t.side = last.side;
    t.perpNum = t.side == 0 ? mapX - t.posX + (1 - t.stepX) / 2 : mapY - t.posY + (1 - t.stepY) / 2;
    t.perpRaw = t.perpNum / (t.side == 0 ? t.rayDirX : t.rayDirY);
    t.clamped = t.perpRaw < 0.001f;
    t.perpDist = t.clamped ? 0.001f : t.perpRaw;
    RC_TRACEDRAWING(t);
    trace = t;
    return true;
}
