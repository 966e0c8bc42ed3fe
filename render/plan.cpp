// Column planning: the wall slice's height and placement from the distance, the texture
// column from where the ray struck the face, and the rows each run covers.
#include "render/plan.h"

#include "render/raycast.h"
#include "textures/bank.h"
#include "world/camera.h"

#include <algorithm>
#include <cassert>

COL_SPAN COL_SPANS[COL_WIDTH];
uint64_t COL_PLANRUNS[SIMD_LEVELS];

void COL_PLAN(uint8_t hit, int side, float perpDist, float rayDirX, float rayDirY, float posX,
              float posY, COL_SPAN& span) {
    if (hit == '[') {
        // The void block: no texture, the distance does not change the picture.
        span.texel = nullptr;
        span.ceilEnd = COL_HORIZON + 1;
        span.wallEnd = COL_HORIZON + 1;
        span.H = 0;
        span.texPos = 0;
        span.step = 0;
        return;
    }
    assert(hit >= 'A' && hit <= 'Z');
    const TTEXTURE& tex = SPR_WT[side][hit - 'A'];

    // 32-bit arithmetic: a wall nearer than about 0.00916 overflows 16 bits.
    const int32_t lineH = static_cast<int32_t>(300 / perpDist);
    const int32_t lift = static_cast<int32_t>(CAM_Z / perpDist * 1.25f);
    const int32_t start = COL_HORIZON - lineH + lift;
    const int32_t top = start < 0 ? 0 : start;
    const int32_t bottom = std::min(start + lineH, COL_HEIGHT - 1);

    // The fraction across the face where the ray struck picks the texture column; faces
    // seen looking along -x or +y show the texture mirrored.
    float wallX = side == 1 ? posX + perpDist * rayDirX : posY + perpDist * rayDirY;
    wallX = wallX - static_cast<int32_t>(wallX);
    const int32_t W = tex.W;
    int32_t texX = static_cast<int32_t>(W * wallX);
    if ((side == 1 && rayDirY > 0) || (side == 0 && rayDirX < 0)) texX = W - texX - 1;
    texX = std::clamp(texX, 0, W - 1);

    span.texel = tex.PIX[texX];
    span.H = tex.H;
    span.step = static_cast<float>(tex.H) / static_cast<float>(lineH + 1);
    span.texPos = start < 0 ? static_cast<float>(-start) * span.step : 0.0f;
    // Rows r < top are ceiling, rows r > bottom floor, the rest wall.
    span.ceilEnd = std::min(top, COL_HEIGHT);
    span.wallEnd = std::clamp(bottom + 1, span.ceilEnd, COL_HEIGHT);
}

void COL_PLANALL(const RC_RAYARRAYS& rays, float posX, float posY, COL_SPAN* span) {
    SIMD_RAN(COL_PLANRUNS, SIMD_PORTABLE);
    for (int c = 0; c < COL_WIDTH; ++c) {
        COL_PLAN(rays.hit[c], rays.side[c], rays.perpDist[c], rays.rayDirX[c], rays.rayDirY[c],
                 posX, posY, span[c]);
    }
}
