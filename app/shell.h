// Application shell: start-up, the paced frame loop with its frame step and status line,
// and shutdown. Owns the video surface and the frame-rate figure.
#pragma once

#include "render/screen.h"
#include "textures/texture.h"

#include <SDL.h>
#include <cassert>
#include <cstdint>
#include <string>

// The window's 400 x 300 software surface with 4 bytes per pixel. Owned by SDL; opened at
// start-up.
extern SDL_Surface* SYS_SCREEN;

// The pixel rows of a 400 x 300 surface with 4 bytes per pixel, as the renderer draws into
// them; the surface's pixel memory must be there (locked, where it needs a lock).
inline SYS_ROWS SYS_SURFACEROWS(SDL_Surface* surface) {
    assert(surface != nullptr && surface->pitch % 4 == 0);
    assert(surface->pitch / 4 >= SYS_WIDTH && surface->h >= SYS_HEIGHT);
    return SYS_ROWS{static_cast<uint32_t*>(surface->pixels), surface->pitch / 4};
}

// Where the textures' report lines and diagnostics go (the console), how they learn of a
// termination signal, and the screen's pixel format for their texels. Handed to the
// textures by the start-up before they load.
extern const TEX_SINK SYS_TEXSINK;

// Frame-rate figure of the last frame: 30 / dt * 33, so a 33 ms frame gives 30.
extern float ST;

// Start-up: the vector level capped as GRIDCASTER_SIMD says, SDL's software presentation
// unless the environment names another, SDL video, the window (its scaling lowered to one
// that fits the screen), the hidden cursor, the event record, the textures, the map. Any
// failure of SDL, no display, a scaled window whose fit cannot be checked, or a
// GRIDCASTER_SIMD that names no level prints one line on stderr and exits with status 1.
void INITALL();

// What the start-up does with the window scaling asked of the SDL 1.2 layer
// (SDL12COMPAT_WINDOW_SCALING) on a screen of a known or unknown size.
struct SYS_SCALEFIT {
    int scale;        // 0: leave it as asked; -1: refuse to start; else the scale to use
    std::string line; // the diagnostic that says so, without the program name; "" for none
};

// Decides for the scaling text asked (nullptr: unset), read as the SDL 1.2 layer reads it
// (a leading decimal number; 0 for none), and a screen of screenW x screenH (0 when
// unknown). A scaled window that fits, or one no larger than 400 x 300, is left as asked;
// one that does not fit gets the largest whole scale that fits (at least 1); when the
// screen's size is unknown, a window larger than 400 x 300 is refused.
SYS_SCALEFIT SYS_FITSCALE(const char* asked, int screenW, int screenH);

// One frame: the camera steps by the keys held, the renderer draws the frame into the
// locked surface, which is unlocked and flipped to the window.
void DRAW_ALL();

// Sets ST for a frame of dt milliseconds and writes the status line, for example
// "33 30.000" for 33 ms (no line break). The frame loop clears the console just before.
void STATUS_LINE(uint32_t dt);

// The whole program: start-up, the frame loop until the run flag falls, shutdown.
// Returns the exit status.
int RUN();
