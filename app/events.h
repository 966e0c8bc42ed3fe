// Event pump and key-state table: drains SDL's queue once per frame into per-key counters,
// and turns Escape or a window-close request into the end of the run.
#pragma once

#include <SDL.h>
#include <cstdint>

// Per key code: 0 up; 1 went down in this poll; 2 ... 254 held (one more per frame);
// 255 held for 253 frames or more. Readers treat any value above 0 as "held".
extern uint8_t KEYPRESS[SDLK_LAST];

// Drains all pending events through SYS_EVENT, then advances the held keys' counters.
void WINDOWEVENTS();

// The count step: every counter above 0 and below 255 grows by one.
void KEYPRESS_CYCLE();
