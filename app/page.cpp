// What the web page reads of the viewer (exported functions that hand it the last frame's
// ray end points, the camera, the grid, the walls' average colours and the trace of a screen
// column), and the frame's end.
#include "app/page.h"

#include "render/rayends.h"
#include "render/trace.h"
#include "textures/bank.h"
#include "world/camera.h"
#include "world/map.h"

#include <SDL.h>
#include <emscripten.h>
#include <string>

namespace {

float PAGE_ENDS[2 * RC_COLUMNS];
float PAGE_CAM[4];
uint32_t PAGE_COLOURS[SPR_LETTERS];
RC_TRACE PAGE_TRACED;
uint32_t PAGE_TEXELS[TEX_SIZE];

// A texel as 0xRRGGBB. The bank holds its texels in the screen's pixel format (red in the
// low byte on the web), so each is read back through that format.
uint32_t PAGE_RGB(uint32_t texel, uint8_t rgb[3]) {
    SDL_GetRGB(texel, SDL_GetVideoSurface()->format, &rgb[0], &rgb[1], &rgb[2]);
    return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
}

// "name:word:f" or "name:word:i" for each field, separated by spaces.
std::string PAGE_FIELDLIST(const RC_TRACEFIELD* fields, int count) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        if (i > 0) list += ' ';
        list += fields[i].name;
        list += ':' + std::to_string(fields[i].word) + (fields[i].real ? ":f" : ":i");
    }
    return list;
}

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
    for (int letter = 0; letter < SPR_LETTERS; ++letter) {
        const TTEXTURE& t = SPR_WT[0][letter];
        uint64_t sum[3] = {0, 0, 0};
        for (int x = 0; x < t.W; ++x) {
            for (int y = 0; y < t.H; ++y) {
                uint8_t rgb[3];
                PAGE_RGB(t.PIX[x][y], rgb);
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

EMSCRIPTEN_KEEPALIVE const RC_TRACE* PAGE_TRACE(int c) {
    return RC_TRACECOLUMN(c, PAGE_TRACED) ? &PAGE_TRACED : nullptr;
}

EMSCRIPTEN_KEEPALIVE const char* PAGE_TRACEFIELDS() {
    static const std::string list = PAGE_FIELDLIST(RC_TRACEFIELDS, RC_TRACEWORDS) +
                                    " steps:" + std::to_string(RC_TRACEWORDS) + ":" +
                                    std::to_string(RC_STEPWORDS);
    return list.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* PAGE_STEPFIELDS() {
    static const std::string list = PAGE_FIELDLIST(RC_STEPFIELDS, RC_STEPWORDS);
    return list.c_str();
}

EMSCRIPTEN_KEEPALIVE const uint32_t* PAGE_TRACETEXELS() {
    const RC_TRACE& t = PAGE_TRACED;
    if (t.count == 0 || t.hit == '[') return nullptr;
    const TTEXTURE& tex = SPR_WT[t.darkened][t.hit - 'A'];
    for (int y = 0; y < t.H; ++y) {
        uint8_t rgb[3];
        PAGE_TEXELS[y] = PAGE_RGB(tex.PIX[t.texX][y], rgb);
    }
    return PAGE_TEXELS;
}
}
