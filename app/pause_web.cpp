// Pause and step of the frame loop in the web build: the page's calls set the hold, and the
// loop waits in short sleeps, which hand the browser its turn, until a frame is let through.
#include "app/pause.h"

#include <emscripten.h>

bool SYS_PAUSED = false;
int SYS_STEPS = 0;

void SYS_HOLD() {
    // Polled every 10 ms: a step or a resume is taken within about one frame's pause.
    while (SYS_PAUSED && SYS_STEPS == 0) emscripten_sleep(10);
    if (SYS_STEPS > 0) --SYS_STEPS;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE void PAGE_PAUSE(int paused) {
    SYS_PAUSED = paused != 0;
    SYS_STEPS = 0;
}

EMSCRIPTEN_KEEPALIVE void PAGE_STEP() {
    if (SYS_PAUSED) ++SYS_STEPS;
}
}
