// Event pump and key-state table: key-down starts a counter, key-up clears it,
// Escape and quit requests clear the run flag.
#include "app/events.h"

#include "app/console.h"
#include "app/shell.h"

uint8_t KEYPRESS[SDLK_LAST] = {};
bool SYS_CYCLE = true;

namespace {

// Codes at or above SDLK_LAST are not in the table and are ignored.
bool KEY_INTABLE(SDLKey k) {
    return static_cast<unsigned>(k) < SDLK_LAST;
}

} // namespace

void WINDOWEVENTS() {
    while (SDL_PollEvent(SYS_EVENT) == 1) {
        switch (SYS_EVENT->type) {
        case SDL_KEYDOWN: {
            SDLKey k = SYS_EVENT->key.keysym.sym;
            if (k == SDLK_ESCAPE) SYS_CYCLE = false;
            // A repeated key-down does not restart the count.
            if (KEY_INTABLE(k) && KEYPRESS[k] == 0) KEYPRESS[k] = 1;
            break;
        }
        case SDL_KEYUP: {
            SDLKey k = SYS_EVENT->key.keysym.sym;
            if (KEY_INTABLE(k)) KEYPRESS[k] = 0;
            break;
        }
        case SDL_QUIT:
            CON_WRITELN("User-requested quit");
            SYS_CYCLE = false;
            break;
        default:
            break;
        }
    }
    KEYPRESS_CYCLE();
}

void KEYPRESS_CYCLE() {
    for (uint8_t& count : KEYPRESS) {
        if (count > 0 && count < 255) ++count;
    }
}
