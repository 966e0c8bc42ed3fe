// Application shell: start-up, the paced frame loop with its status line, and shutdown.
// Owns the video surface, the event record and the frame-rate figure.
#pragma once

#include "render/screen.h"

#include <SDL.h>
#include <cstdint>
#include <string>

// Run flag of the frame loop. Starts true; cleared by the event pump on Escape or a quit
// request, and never set again.
extern bool SYS_CYCLE;

// The one event record that every poll fills.
extern SDL_Event* SYS_EVENT;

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

// Sets ST for a frame of dt milliseconds and writes the status line, for example
// "33 30.000" for 33 ms (no line break). The frame loop clears the console just before.
void STATUS_LINE(uint32_t dt);

// The whole program: start-up, the frame loop until the run flag falls, shutdown.
// Returns the exit status.
int RUN();
