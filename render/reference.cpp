// Reference renderer: the digital differential analyser for one ray, and the pixel loop for
// one column, written for reading rather than speed.
#include "render/reference.h"

#include "render/depth.h"
#include "render/plan.h"
#include "world/camera.h"
#include "world/map.h"

#include <cassert>

RC_RAY RC_CAST(float cameraX) {
    const float posX = CAM_X;
    const float posY = CAM_Y;
    float rayDirX = cameraX * CAM_PLX + CAM_VX;
    float rayDirY = cameraX * CAM_PLY + CAM_VY;
    int8_t mapX = static_cast<int8_t>(static_cast<int>(posX));
    int8_t mapY = static_cast<int8_t>(static_cast<int>(posY));
    if (rayDirY == 0) rayDirY = 0.00001f;
    if (rayDirX == 0) rayDirX = 0.00001f;

    const float a = rayDirX * rayDirX;
    const float b = rayDirY * rayDirY;
    const float deltaDistX = SQRT3(1.0f + b / a);
    const float deltaDistY = SQRT3(1.0f + a / b);

    int stepX, stepY;
    float sideDistX, sideDistY;
    if (rayDirX < 0) {
        stepX = -1;
        sideDistX = (posX - mapX) * deltaDistX;
    } else {
        stepX = 1;
        sideDistX = (mapX + 1 - posX) * deltaDistX;
    }
    if (rayDirY < 0) {
        stepY = -1;
        sideDistY = (posY - mapY) * deltaDistY;
    } else {
        stepY = 1;
        sideDistY = (mapY + 1 - posY) * deltaDistY;
    }

    // March until a wall cell; on a tie the ray steps in y. The camera's own cell is never
    // tested, so a camera inside a wall cell sees past it.
    int side = 0;
    do {
        if (sideDistX < sideDistY) {
            sideDistX += deltaDistX;
            mapX = static_cast<int8_t>(mapX + stepX);
            side = 0;
        } else {
            sideDistY += deltaDistY;
            mapY = static_cast<int8_t>(mapY + stepY);
            side = 1;
        }
        assert(mapX >= 0 && mapX < MAP_SIZE && mapY >= 0 && mapY < MAP_SIZE);
    } while (!MAP_BWALLS[MAP_CGRID[mapX][mapY]]);

    float perpDist = side == 0 ? (mapX - posX + (1 - stepX) / 2) / rayDirX
                               : (mapY - posY + (1 - stepY) / 2) / rayDirY;
    if (perpDist < 0.001f) perpDist = 0.001f;
    return RC_RAY{MAP_CGRID[mapX][mapY], mapX, mapY, side, perpDist, rayDirX, rayDirY};
}

void DRAW_COLUMN(SYS_ROWS s, int c, uint8_t hit, int side, float perpDist, float rayDirX,
                 float rayDirY, float posX, float posY) {
    assert(c >= 0 && c < COL_WIDTH);
    ZB_COLUMN(c, perpDist);
    COL_SPAN plan;
    COL_PLAN(hit, side, perpDist, rayDirX, rayDirY, posX, posY, plan);
    // The plan's figures as locals: the pixel stores could otherwise alias them.
    const int32_t ceilEnd = plan.ceilEnd, wallEnd = plan.wallEnd, H = plan.H;
    const uint32_t* const texel = plan.texel;
    const float step = plan.step;
    float texPos = plan.texPos;
    for (int r = 0; r < COL_HEIGHT; ++r) {
        uint32_t pixel;
        if (r < ceilEnd) {
            pixel = MAP_CC;
        } else if (r < wallEnd) {
            pixel = texel[COL_TEXROW(texPos, H)];
            texPos = texPos + step;
        } else {
            pixel = MAP_FC;
        }
        s.pixels[r * s.stride + c] = pixel;
    }
}

void REF_DRAW(SYS_ROWS s) {
    ZB_START();
    CAM_PLANE();
    float cameraX = -1.0f;
    for (int c = 0; c < COL_WIDTH; ++c) {
        const RC_RAY ray = RC_CAST(cameraX);
        DRAW_COLUMN(s, c, ray.hit, ray.side, ray.perpDist, ray.rayDirX, ray.rayDirY, CAM_X, CAM_Y);
        cameraX = cameraX + 0.005f;
    }
}
