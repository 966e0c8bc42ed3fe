// Application shell: start-up, the frame loop with its 30 ms pause and status line,
// and shutdown.
#include "app/shell.h"

#include "app/console.h"
#include "app/events.h"
#include "textures/bank.h"
#include "world/camera.h"
#include "world/map.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

SDL_Surface* SYS_SCREEN = nullptr;
SDL_Event* SYS_EVENT = nullptr;
float ST = 0;

namespace {

[[noreturn]] void SYS_FAIL(const char* step) {
    std::string line = step;
    line += " failed: ";
    line += SDL_GetError();
    CON_ERRORLN(line.c_str());
    SDL_Quit();
    std::exit(1);
}

// Without a display this SDL falls back to a driver that shows nothing; say so.
void SYS_WARNHEADLESS() {
    char name[64] = {};
    if (SDL_VideoDriverName(name, sizeof name) == nullptr) return;
    if (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0) {
        std::string line = "no window is shown: the video driver in use is ";
        line += name;
        CON_ERRORLN(line.c_str());
    }
}

// Asks SDL for its software presentation: the frame is copied straight to the window
// instead of through an OpenGL renderer, which under a software OpenGL costs several times
// the CPU, some 90 MB and 31 threads more, for the same pixels. Both settings are needed;
// either alone changes nothing. A value already in the environment is the user's and wins.
void SYS_PRESENTATION() {
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
}

} // namespace

void INITALL() {
    SYS_PRESENTATION();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) SYS_FAIL("SDL_Init");
    SYS_SCREEN = SDL_SetVideoMode(SYS_WIDTH, SYS_HEIGHT, 32, SDL_SWSURFACE);
    if (SYS_SCREEN == nullptr) SYS_FAIL("SDL_SetVideoMode");
    // The column drawing writes 32-bit pixels straight into rows of 400.
    if (SYS_SCREEN->w != SYS_WIDTH || SYS_SCREEN->h != SYS_HEIGHT ||
        SYS_SCREEN->format->BytesPerPixel != 4) {
        SDL_SetError("the surface is %dx%d with %d bytes per pixel, not 400x300 with 4",
                     SYS_SCREEN->w, SYS_SCREEN->h, SYS_SCREEN->format->BytesPerPixel);
        SYS_FAIL("SDL_SetVideoMode");
    }
    SYS_WARNHEADLESS();
    SDL_ShowCursor(SDL_DISABLE);
    SYS_EVENT = new (std::nothrow) SDL_Event;
    if (SYS_EVENT == nullptr) {
        SDL_SetError("out of memory");
        SYS_FAIL("allocating the event record");
    }
    LOADWALLS();
    DEFMAP();
}

void STATUS_LINE(uint32_t dt) {
    ST = static_cast<float>(30.0 / static_cast<double>(dt) * 33.0);
    char line[64];
    std::snprintf(line, sizeof line, "%u %2.3f", static_cast<unsigned>(dt),
                  static_cast<double>(ST));
    CON_WRITE(line);
}

int RUN() {
    CON_CHECKOUT();
    // A closed pipe is then reported by write() like any other error.
    std::signal(SIGPIPE, SIG_IGN);
    INITALL();
    while (SYS_CYCLE) {
        uint32_t t0 = SDL_GetTicks();
        WINDOWEVENTS();
        DRAW_ALL();
        SDL_Delay(30);
        // The clear comes before the tick count is read, so the frame's time includes it.
        CON_CLEAR();
        STATUS_LINE(SDL_GetTicks() - t0);
    }
    delete SYS_EVENT;
    SYS_EVENT = nullptr;
    SDL_Quit();
    return 0;
}
