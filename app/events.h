// Event pump and key-state table: drains SDL's queue once per frame into per-key counters,
// turns Escape or a window-close request into the end of the run, and the keys held into
// the camera's moves.
#pragma once

#include "world/camera.h"

#include <SDL.h>
#include <cstdint>

// Run flag of the frame loop. Starts true; cleared by the event pump on Escape or a quit
// request, and never set again.
extern bool SYS_CYCLE;

// The one event record that every poll fills: allocated by SYS_NEWEVENT at start-up and
// released by SYS_FREEEVENT at shutdown.
extern SDL_Event* SYS_EVENT;

// Allocates SYS_EVENT; false when memory runs out.
bool SYS_NEWEVENT();

// Releases SYS_EVENT.
void SYS_FREEEVENT();

// Per key code: 0 up; 1 went down in this poll; 2 ... 254 held (one more per frame);
// 255 held for 253 frames or more. Readers treat any value above 0 as "held".
extern uint8_t KEYPRESS[SDLK_LAST];

// Drains all pending events through SYS_EVENT, then advances the held keys' counters.
void WINDOWEVENTS();

// The count step: every counter above 0 and below 255 grows by one.
void KEYPRESS_CYCLE();

// This frame's camera moves from the keys held: the left and right arrows turn, the up and
// down arrows walk forward and back.
CAM_MOVES KEY_MOVES();
