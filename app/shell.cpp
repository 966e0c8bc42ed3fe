// Application shell: start-up, the frame loop with its 30 ms pause and status line,
// and shutdown.
#include "app/shell.h"

#include "app/console.h"
#include "app/events.h"
#if !defined(__EMSCRIPTEN__)
#include "app/iconname.h"
#endif
#include "app/pause.h"
#if defined(__EMSCRIPTEN__)
#include "app/page.h"
#endif
#include "app/signals.h"
#include "render/frame.h"
#include "textures/bank.h"
#include "textures/texture.h"
#include "world/camera.h"
#include "world/map.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

SDL_Surface* SYS_SCREEN = nullptr;
float ST = 0;

namespace {

// A texel's colour, red * 65536 + green * 256 + blue, in the screen's pixel format, so that
// the column drawing can copy texels into the screen as they are. The desktop's screen holds
// red * 65536 + green * 256 + blue, and nothing changes; the web's holds red in the low
// byte. Without a screen the colour stays as it is.
uint32_t SYS_SCREENPIXEL(uint32_t rgb) {
    const SDL_Surface* screen = SDL_GetVideoSurface();
    if (screen == nullptr) return rgb;
    return SDL_MapRGB(screen->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

bool SYS_STOPPED() {
    return SYS_STOPSIGNAL != 0;
}

// Ends a start-up that cannot go on: the line that says why, then status 1.
[[noreturn]] void SYS_REFUSE(const char* line) {
    CON_ERRORLN(line);
    SDL_Quit();
    std::exit(1);
}

[[noreturn]] void SYS_FAIL(const char* step) {
    std::string line = step;
    line += " failed: ";
    line += SDL_GetError();
    SYS_REFUSE(line.c_str());
}

// Without an X display SDL tries Wayland, whose client library prints a line of its own
// ("error: XDG_RUNTIME_DIR is invalid or not set in the environment.") and gives up when
// XDG_RUNTIME_DIR is unset or not an absolute path and WAYLAND_DISPLAY is unset: no
// compositor's socket can be named then. In exactly that case, while SDL starts,
// WAYLAND_DISPLAY names a path that can never exist (below /dev/null, which is no folder):
// the connection then fails as it would have, without the line, so the viewer's own line
// about the missing display is the only one. A driver the user named (SDL_VIDEODRIVER) is
// no probe: its library's lines stay. Returns whether it set the variable, to be unset
// again once SDL has started; a value the user set is never touched.
bool SYS_QUIETWAYLAND() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if ((driver != nullptr && *driver != '\0') || std::getenv("WAYLAND_DISPLAY") != nullptr ||
        (runtime != nullptr && runtime[0] == '/')) {
        return false;
    }
    return setenv("WAYLAND_DISPLAY", "/dev/null/no-wayland-display", 0) == 0;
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
        SYS_REFUSE("no display could be reached: set DISPLAY to a running X server, or "
                   "SDL_VIDEODRIVER=dummy to run without a window");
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

// A window larger than the screen opens mostly off it. The SDL 1.2 layer reads its scaling
// when the video mode is set, so a scale that fits takes the asked one's place before.
void SYS_WINDOWSCALE() {
    const char* asked = std::getenv("SDL12COMPAT_WINDOW_SCALING");
    if (asked == nullptr) return;
    const SDL_VideoInfo* screen = SDL_GetVideoInfo();
    const SYS_SCALEFIT fit = SYS_FITSCALE(asked, screen != nullptr ? screen->current_w : 0,
                                          screen != nullptr ? screen->current_h : 0);
    if (fit.line.empty()) return;
    if (fit.scale < 0) SYS_REFUSE(fit.line.c_str());
    CON_ERRORLN(fit.line.c_str());
    setenv("SDL12COMPAT_WINDOW_SCALING", std::to_string(fit.scale).c_str(), 1);
}

// GRIDCASTER_SIMD caps the vector level the frame is drawn with (portable, avx2 or
// avx512), for a processor that misbehaves at a level and for comparing the levels; a
// level above the processor's draws with the processor's best. Any other value refuses
// the start, as a misspelt cap would otherwise run the very level it was to avoid.
void SYS_SIMDCAP() {
    const char* asked = std::getenv("GRIDCASTER_SIMD");
    if (asked == nullptr || *asked == '\0') return;
    const SIMD_LEVEL level = SIMD_NAMED(asked);
    if (level == SIMD_LEVELS) {
        const std::string line = std::string("GRIDCASTER_SIMD=") + asked +
                                 " is no vector level: set it to portable, avx2 or avx512, "
                                 "or unset it for the processor's best";
        SYS_REFUSE(line.c_str());
    }
    SIMD_USE(level);
}

} // namespace

const TEX_SINK SYS_TEXSINK = {CON_WRITELN, CON_ERRORLN, SYS_STOPPED, SYS_SCREENPIXEL};

SYS_SCALEFIT SYS_FITSCALE(const char* asked, int screenW, int screenH) {
    if (asked == nullptr) return {0, ""};
    // The layer reads the number as strtod does and cuts the scaled size to whole pixels.
    const double scale = std::strtod(asked, nullptr);
    const double w = std::floor(SYS_WIDTH * scale), h = std::floor(SYS_HEIGHT * scale);
    // Written so that a scale that is not a number counts as too large.
    if (w <= SYS_WIDTH && h <= SYS_HEIGHT) return {0, ""};
    if (screenW > 0 && screenH > 0 && w <= screenW && h <= screenH) return {0, ""};
    char size[64];
    std::snprintf(size, sizeof size, "%.0f x %.0f", w, h);
    std::string line = "SDL12COMPAT_WINDOW_SCALING=";
    line += asked;
    line += " asks for a window of ";
    line += size;
    if (screenW <= 0 || screenH <= 0) {
        line += ", but the screen's size cannot be learned to check that it fits: unset "
                "SDL12COMPAT_WINDOW_SCALING, or set it to 1";
        return {-1, line};
    }
    const int fit = std::max(1, std::min(screenW / SYS_WIDTH, screenH / SYS_HEIGHT));
    std::snprintf(size, sizeof size, "%d x %d", screenW, screenH);
    line += ", which does not fit the ";
    line += size;
    line += " screen: ";
    line += fit > 1 ? "scaled by " + std::to_string(fit) + " instead" : "shown unscaled instead";
    return {fit, line};
}

void INITALL() {
    SYS_SIMDCAP();
    SYS_PRESENTATION();
    const bool quieted = SYS_QUIETWAYLAND();
    const int started = SDL_Init(SDL_INIT_VIDEO);
    if (quieted) unsetenv("WAYLAND_DISPLAY");
    if (started != 0) SYS_FAIL("SDL_Init");
    // Before any line: a termination signal from here on ends the run as a window close does.
    SYS_CATCHSTOPS(CON_RESTORESCREEN);
    SYS_CATCHFATALS(CON_RESTORESCREEN);
    SYS_CHECKDISPLAY();
    SYS_WINDOWSCALE();
    // The title and icon name the window manager shows, set before the window opens.
    SDL_WM_SetCaption("gridcaster", "gridcaster");
    SYS_SCREEN = SDL_SetVideoMode(SYS_WIDTH, SYS_HEIGHT, 32, SDL_SWSURFACE);
    if (SYS_SCREEN == nullptr) SYS_FAIL("SDL_SetVideoMode");
    // The column drawing writes 32-bit pixels straight into rows of 400.
    if (SYS_SCREEN->w != SYS_WIDTH || SYS_SCREEN->h != SYS_HEIGHT ||
        SYS_SCREEN->format->BytesPerPixel != 4) {
        SDL_SetError("the surface is %dx%d with %d bytes per pixel, not 400x300 with 4",
                     SYS_SCREEN->w, SYS_SCREEN->h, SYS_SCREEN->format->BytesPerPixel);
        SYS_FAIL("SDL_SetVideoMode");
    }
#if !defined(__EMSCRIPTEN__)
    SYS_ICONNAME("gridcaster");
#endif
    SDL_ShowCursor(SDL_DISABLE);
    if (!SYS_NEWEVENT()) {
        SDL_SetError("out of memory");
        SYS_FAIL("allocating the event record");
    }
    TEX_SETSINK(SYS_TEXSINK);
    LOADWALLS();
    DEFMAP();
}

void DRAW_ALL() {
    CAM_STEP(KEY_MOVES());
    // The frame is drawn between a lock and an unlock of the screen. On the desktop's
    // software surface both do nothing; on the web the lock gives the surface its pixel
    // memory and the unlock paints the page's canvas (where SDL_Flip does nothing).
    SDL_LockSurface(SYS_SCREEN);
    DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN));
    SDL_UnlockSurface(SYS_SCREEN);
    SDL_Flip(SYS_SCREEN);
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
    SYS_SETACTION(SIGPIPE, SIG_IGN, 0);
    INITALL();
    while (SYS_CYCLE) {
        uint32_t t0 = SDL_GetTicks();
        // The web page may hold the loop here; the desktop's never waits.
        SYS_HOLD();
        WINDOWEVENTS();
        DRAW_ALL();
        SYS_PAUSE(30);
#if defined(__EMSCRIPTEN__)
        // The web page hands on the keys that came during the pause, before the next poll.
        PAGE_FRAMEEND();
#endif
        // The clear comes before the tick count is read, so the frame's time includes it.
        CON_CLEAR();
        STATUS_LINE(SDL_GetTicks() - t0);
    }
    CON_FINISH();
    SYS_RELEASESTOPS();
    SYS_RELEASEFATALS();
    SYS_FREEEVENT();
    SDL_Quit();
    return 0;
}
