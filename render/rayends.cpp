// Where the last frame's rays met their walls: the end points of the ray records, computed
// in one place for the web page's map and for the tests.
#include "render/rayends.h"

#include "world/camera.h"

bool RC_ENDPOINTS(float ends[2 * RC_COLUMNS]) {
    // A cast ray's distance is at least 0.001; the records are all zero before the first.
    if (!(RC_RAYS.perpDist[0] > 0)) return false;
    const float posX = CAM_X;
    const float posY = CAM_Y;
    for (int c = 0; c < RC_COLUMNS; ++c) {
        const RC_RAY ray = RC_RAYOF(RC_RAYS, c);
        float x, y;
        if (ray.side == 0) {
            // Crossed an x grid line: the cell's west face going +x, its east face going -x.
            x = static_cast<float>(ray.mapX + (ray.rayDirX < 0 ? 1 : 0));
            y = posY + ray.perpDist * ray.rayDirY;
        } else {
            x = posX + ray.perpDist * ray.rayDirX;
            y = static_cast<float>(ray.mapY + (ray.rayDirY < 0 ? 1 : 0));
        }
        ends[2 * c] = x;
        ends[2 * c + 1] = y;
    }
    return true;
}
