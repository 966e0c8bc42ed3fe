// Application shell: start-up, the paced frame loop with its status line, and shutdown.
// Owns the video surface, the event record and the frame-rate figure.
#pragma once

#include "render/screen.h"

#include <SDL.h>
#include <cstdint>

// Run flag of the frame loop. Starts true; cleared by the event pump on Escape or a quit
// request, and never set again.
extern bool SYS_CYCLE;

// The one event record that every poll fills.
extern SDL_Event* SYS_EVENT;

// Frame-rate figure of the last frame: 30 / dt * 33, so a 33 ms frame gives 30.
extern float ST;

// Start-up: SDL's software presentation unless the environment names another, SDL video,
// the window, the hidden cursor, the event record, the textures, the map.
// Any failure of SDL prints one line on stderr and exits with status 1.
void INITALL();

// Sets ST for a frame of dt milliseconds and writes the status line, for example
// "33 30.000" for 33 ms (no line break). The frame loop clears the console just before.
void STATUS_LINE(uint32_t dt);

// The whole program: start-up, the frame loop until the run flag falls, shutdown.
// Returns the exit status.
int RUN();
