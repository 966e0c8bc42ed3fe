// Column drawing and depth buffer: ceiling colour, a vertically scaled texture slice and
// floor colour per column, written straight into the surface rows through their pitch.
#include "render/columns.h"

#include "app/shell.h"
#include "textures/bank.h"
#include "world/camera.h"
#include "world/map.h"

#include <algorithm>
#include <cassert>

int16_t ZBUFFER[COL_WIDTH][COL_HEIGHT + 1];

namespace {

uint32_t* COL_ROW(int r) {
    assert(r >= 0 && r < COL_HEIGHT);
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(SYS_SCREEN->pixels) +
                                       r * SYS_SCREEN->pitch);
}

void COL_DEPTH(int c, int16_t depth) {
    for (int r = 0; r <= COL_HEIGHT; ++r) ZBUFFER[c][r] = depth;
}

} // namespace

void DRAW_COLUMN(int c, uint8_t hit, int side, float perpDist, float rayDirX, float rayDirY,
                 float posX, float posY) {
    assert(c >= 0 && c < COL_WIDTH);
    const int16_t depth = static_cast<int16_t>(100 * perpDist);
    COL_DEPTH(c, depth);

    if (hit == '[') {
        // The void block: no texture, the distance does not change the picture.
        for (int r = 0; r < COL_HEIGHT; ++r) COL_ROW(r)[c] = r <= COL_HORIZON ? MAP_CC : MAP_FC;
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

    float wallX = side == 1 ? posX + perpDist * rayDirX : posY + perpDist * rayDirY;
    wallX = wallX - static_cast<int32_t>(wallX);
    const int32_t W = tex.W;
    const int32_t H = tex.H;
    int32_t texX = static_cast<int32_t>(W * wallX);
    if ((side == 1 && rayDirY > 0) || (side == 0 && rayDirX < 0)) texX = W - texX - 1;
    texX = std::clamp(texX, 0, W - 1);

    const float step = static_cast<float>(H) / static_cast<float>(lineH + 1);
    float texPos = start < 0 ? static_cast<float>(-start) * step : 0.0f;
    for (int r = 0; r < COL_HEIGHT; ++r) {
        uint32_t pixel;
        if (r < top) {
            pixel = MAP_CC;
        } else if (r > bottom) {
            pixel = MAP_FC;
        } else {
            const int32_t texY = std::clamp(static_cast<int32_t>(texPos), 0, H - 1);
            pixel = tex.PIX[texX][texY];
            texPos = texPos + step;
        }
        COL_ROW(r)[c] = pixel;
    }
}
