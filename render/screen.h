// The screen: its fixed 400 x 300 size and the video surface's pixel rows, shared by the
// shell, which opens the surface, and the renderer, which draws into it.
#pragma once

#include <SDL.h>
#include <cassert>
#include <cstdint>

// Screen geometry: 400 columns by 300 rows, fixed.
constexpr int SYS_WIDTH = 400;
constexpr int SYS_HEIGHT = 300;

// The window's 400 x 300 software surface with 4 bytes per pixel. Owned by SDL; the shell
// opens it at start-up.
extern SDL_Surface* SYS_SCREEN;

// The surface's pixel memory as rows of stride pixels.
struct SYS_ROWS {
    uint32_t* pixels;
    int32_t stride;
};

// The rows of SYS_SCREEN, which must be open.
inline SYS_ROWS SYS_PIXELROWS() {
    assert(SYS_SCREEN != nullptr && SYS_SCREEN->pitch % 4 == 0);
    assert(SYS_SCREEN->pitch / 4 >= SYS_WIDTH);
    return SYS_ROWS{static_cast<uint32_t*>(SYS_SCREEN->pixels), SYS_SCREEN->pitch / 4};
}
