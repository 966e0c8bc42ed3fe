// Application shell: start-up, the frame loop with its 30 ms pause and status line,
// and shutdown.
#include "app/shell.h"

#include "app/console.h"
#include "app/events.h"
#include "app/signals.h"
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
bool SYS_CYCLE = true;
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

// Without a display SDL falls back to a driver that shows nothing. Chosen on purpose
// (SDL_VIDEODRIVER), the run goes on with a warning; fallen back to, it ends here, before
// the video mode is set, with a line that says what to do.
void SYS_CHECKDISPLAY() {
    char name[64] = {};
    if (SDL_VideoDriverName(name, sizeof name) == nullptr) return;
    if (std::strcmp(name, "offscreen") != 0 && std::strcmp(name, "dummy") != 0) return;
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen == nullptr || *chosen == '\0') {
        CON_ERRORLN("no display could be reached: set DISPLAY to a running X server, or "
                    "SDL_VIDEODRIVER=dummy to run without a window");
        SDL_Quit();
        std::exit(1);
    }
    std::string line = "no window is shown: the video driver in use is ";
    line += name;
    CON_ERRORLN(line.c_str());
}

// SDL_Delay and SDL_GetTicks do not follow the same clock: the pause is made up until the
// tick count has moved on by the whole of it.
void SYS_PAUSE(uint32_t ms) {
    const uint32_t start = SDL_GetTicks();
    SDL_Delay(ms);
    for (uint32_t gone = SDL_GetTicks() - start; gone < ms; gone = SDL_GetTicks() - start) {
        SDL_Delay(ms - gone);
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
    // Before any line: a termination signal from here on ends the run as a window close does.
    SYS_CATCHSTOPS();
    SYS_CATCHFATALS();
    SYS_CHECKDISPLAY();
    SYS_SCREEN = SDL_SetVideoMode(SYS_WIDTH, SYS_HEIGHT, 32, SDL_SWSURFACE);
    if (SYS_SCREEN == nullptr) SYS_FAIL("SDL_SetVideoMode");
    // The column drawing writes 32-bit pixels straight into rows of 400.
    if (SYS_SCREEN->w != SYS_WIDTH || SYS_SCREEN->h != SYS_HEIGHT ||
        SYS_SCREEN->format->BytesPerPixel != 4) {
        SDL_SetError("the surface is %dx%d with %d bytes per pixel, not 400x300 with 4",
                     SYS_SCREEN->w, SYS_SCREEN->h, SYS_SCREEN->format->BytesPerPixel);
        SYS_FAIL("SDL_SetVideoMode");
    }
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
    CON_STATUS(line);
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
        SYS_PAUSE(30);
        // The clear comes before the tick count is read, so the frame's time includes it.
        CON_CLEAR();
        STATUS_LINE(SDL_GetTicks() - t0);
    }
    CON_FINISH();
    SYS_RELEASESTOPS();
    SYS_RELEASEFATALS();
    delete SYS_EVENT;
    SYS_EVENT = nullptr;
    SDL_Quit();
    return 0;
}
