// Event pump and key-state table: key-down starts a counter, key-up clears it,
// Escape and quit requests clear the run flag.
#include "app/events.h"

#include "app/console.h"

#include <cstring>
#include <new>

bool SYS_CYCLE = true;
SDL_Event* SYS_EVENT = nullptr;
uint8_t KEYPRESS[SDLK_LAST] = {};

namespace {

// The event's key code as a plain number. A code beyond the SDLKey enumeration's range
// cannot be read as an SDLKey (that load is undefined), so its bytes are copied instead.
unsigned KEY_CODE(const SDL_Event* event) {
    unsigned code = 0;
    static_assert(sizeof event->key.keysym.sym == sizeof code);
    std::memcpy(&code, &event->key.keysym.sym, sizeof code);
    return code;
}

// Codes at or above SDLK_LAST are not in the table and are ignored.
bool KEY_INTABLE(unsigned k) {
    return k < SDLK_LAST;
}

} // namespace

bool SYS_NEWEVENT() {
    SYS_EVENT = new (std::nothrow) SDL_Event;
    return SYS_EVENT != nullptr;
}

void SYS_FREEEVENT() {
    delete SYS_EVENT;
    SYS_EVENT = nullptr;
}

void WINDOWEVENTS() {
    while (SDL_PollEvent(SYS_EVENT) == 1) {
        switch (SYS_EVENT->type) {
        case SDL_KEYDOWN: {
            const unsigned k = KEY_CODE(SYS_EVENT);
            if (k == SDLK_ESCAPE) SYS_CYCLE = false;
            // A repeated key-down does not restart the count.
            if (KEY_INTABLE(k) && KEYPRESS[k] == 0) KEYPRESS[k] = 1;
            break;
        }
        case SDL_KEYUP: {
            const unsigned k = KEY_CODE(SYS_EVENT);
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

CAM_MOVES KEY_MOVES() {
    return {KEYPRESS[SDLK_LEFT] > 0, KEYPRESS[SDLK_RIGHT] > 0, KEYPRESS[SDLK_UP] > 0,
            KEYPRESS[SDLK_DOWN] > 0};
}
