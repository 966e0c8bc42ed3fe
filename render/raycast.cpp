// Ray casting: derives the camera plane, marches each column's ray through the grid and
// measures the wall distance perpendicular to the camera plane.
#include "render/raycast.h"

#include "render/columns.h"
#include "world/camera.h"
#include "world/map.h"

#include <bit>
#include <cassert>
#include <cstdint>

float CAM_PLX = 0;
float CAM_PLY = 0;
float ZBUFFERMDW = 0;
RC_RAY RC_RAYS[RC_COLUMNS];

float SQRT3(float x) {
    float half = 0.5f * x;
    uint32_t i = std::bit_cast<uint32_t>(x);
    i = 0x5F3759DF - (i >> 1);
    float y = std::bit_cast<float>(i);
    y = y * (1.5f - half * y * y);
    return 1.0f / y;
}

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

void DRAW_RC() {
    ZBUFFERMDW = 0;
    CAM_PLX = -CAM_VY * CAM_FOV;
    CAM_PLY = CAM_FOV * CAM_VX;
    float cameraX = -1.0f;
    for (int c = 0; c < RC_COLUMNS; ++c) {
        const RC_RAY ray = RC_CAST(cameraX);
        RC_RAYS[c] = ray;
        if (ray.perpDist > ZBUFFERMDW) ZBUFFERMDW = ray.perpDist;
        DRAW_COLUMN(c, ray.hit, ray.side, ray.perpDist, ray.rayDirX, ray.rayDirY, CAM_X, CAM_Y);
        cameraX = cameraX + 0.005f;
    }
}
