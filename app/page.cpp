// What the web page reads of the viewer (exported functions that hand it the last frame's
// ray end points, the camera, the grid and the walls' average colours), and the frame's end.
#include "app/page.h"

#include "render/rayends.h"
#include "textures/bank.h"
#include "world/camera.h"
#include "world/map.h"

#include <SDL.h>
#include <emscripten.h>

namespace {

float PAGE_ENDS[2 * RC_COLUMNS];
float PAGE_CAM[4];
uint32_t PAGE_COLOURS[SPR_LETTERS];

} // namespace

void PAGE_FRAMEEND() {
    EM_ASM({
        if (Module.onFrameEnd) Module.onFrameEnd();
    });
}

extern "C" {

EMSCRIPTEN_KEEPALIVE const float* PAGE_RAYENDS() {
    return RC_ENDPOINTS(PAGE_ENDS) ? PAGE_ENDS : nullptr;
}

EMSCRIPTEN_KEEPALIVE const float* PAGE_CAMERA() {
    PAGE_CAM[0] = CAM_X;
    PAGE_CAM[1] = CAM_Y;
    PAGE_CAM[2] = CAM_VX;
    PAGE_CAM[3] = CAM_VY;
    return PAGE_CAM;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* PAGE_GRID() {
    return &MAP_CGRID[0][0];
}

EMSCRIPTEN_KEEPALIVE const uint32_t* PAGE_WALLCOLOURS() {
    // The bank holds its texels in the screen's pixel format (red in the low byte on the
    // web), so each is read back through that format.
    const SDL_PixelFormat* format = SDL_GetVideoSurface()->format;
    for (int letter = 0; letter < SPR_LETTERS; ++letter) {
        const TTEXTURE& t = SPR_WT[0][letter];
        uint64_t sum[3] = {0, 0, 0};
        for (int x = 0; x < t.W; ++x) {
            for (int y = 0; y < t.H; ++y) {
                uint8_t rgb[3];
                SDL_GetRGB(t.PIX[x][y], format, &rgb[0], &rgb[1], &rgb[2]);
                for (int k = 0; k < 3; ++k) sum[k] += rgb[k];
            }
        }
        const uint64_t count = uint64_t{t.W} * t.H;
        uint32_t colour = 0;
        for (int k = 0; k < 3; ++k) {
            const uint64_t mean = count > 0 ? (sum[k] + count / 2) / count : 0;
            colour = colour << 8 | static_cast<uint32_t>(mean);
        }
        PAGE_COLOURS[letter] = colour;
    }
    return PAGE_COLOURS;
}
}
