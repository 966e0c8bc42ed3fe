// Test tool: starts the viewer under SDL's dummy driver in a given folder, draws its first
// frame and the frames after held keys, and writes each as a binary PPM for comparisons,
// with the end points of each frame's rays, its camera and the traces of chosen columns on
// standard output.
#include "app/events.h"
#include "app/shell.h"
#include "render/rayends.h"
#include "render/trace.h"
#include "tests/harness.h"
#include "world/camera.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

int DUMP_USAGE() {
    std::fprintf(stderr,
                 "usage: frame_dump [--trace C]... FOLDER OUT.ppm [KEY:FRAMES OUT.ppm]...\n"
                 "  FOLDER holds sprites/; the first OUT.ppm gets the first frame, each later\n"
                 "  one the frame after KEY (left, right, up or down) was held FRAMES frames;\n"
                 "  relative OUT.ppm paths are taken from FOLDER. For each frame written,\n"
                 "  one line on stdout: 'rays OUT.ppm' and the x and y of each column's ray\n"
                 "  end point, column 0 first, then 'camera OUT.ppm' and the camera's x, y\n"
                 "  and unit heading x, y. With --trace C, after those the trace of screen\n"
                 "  column C (0 ... 399): 'trace OUT.ppm C' and its figures as name=value,\n"
                 "  then a line 'march OUT.ppm C I' and name=value per step I\n");
    return 2;
}

struct DUMP_KEYNAME {
    const char* word;
    SDLKey key;
};
constexpr DUMP_KEYNAME DUMP_KEYS[] = {
    {"left", SDLK_LEFT}, {"right", SDLK_RIGHT}, {"up", SDLK_UP}, {"down", SDLK_DOWN}};

void DUMP_KEY(Uint8 type, SDLKey key) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

// The columns to trace after each frame.
int DUMP_TRACED[16];
int DUMP_TRACES = 0;

// Prints the words of a trace record at words as name=value by fields, floats to 9
// significant digits.
void DUMP_FIELDS(const void* words, const RC_TRACEFIELD* fields, int count) {
    for (int i = 0; i < count; ++i) {
        const void* at = static_cast<const char*>(words) + 4 * fields[i].word;
        if (fields[i].real) {
            float v;
            std::memcpy(&v, at, 4);
            std::printf(" %s=%.9g", fields[i].name, static_cast<double>(v));
        } else {
            int32_t v;
            std::memcpy(&v, at, 4);
            std::printf(" %s=%d", fields[i].name, v);
        }
    }
    std::printf("\n");
}

// The traces of the chosen columns of the frame written to path.
bool DUMP_TRACE(const char* path) {
    for (int i = 0; i < DUMP_TRACES; ++i) {
        const int c = DUMP_TRACED[i];
        static RC_TRACE t;
        if (!RC_TRACECOLUMN(c, t)) {
            std::fprintf(stderr, "frame_dump: column %d cannot be traced\n", c);
            return false;
        }
        std::printf("trace %s %d", path, c);
        DUMP_FIELDS(&t, RC_TRACEFIELDS, RC_TRACEWORDS);
        for (int s = 0; s < t.count; ++s) {
            std::printf("march %s %d %d", path, c, s);
            DUMP_FIELDS(&t.steps[s], RC_STEPFIELDS, RC_STEPWORDS);
        }
    }
    return true;
}

// Writes the frame just drawn as a PPM at path, then its ray end points and its camera on
// stdout, each to 9 significant digits, so that a float read back is the float written,
// then its traces.
bool DUMP_FRAME(const char* path) {
    if (!TEST_WRITEFRAME(path)) return false;
    float ends[2 * RC_COLUMNS];
    if (!RC_ENDPOINTS(ends)) {
        std::fprintf(stderr, "frame_dump: no frame has been cast\n");
        return false;
    }
    std::printf("rays %s", path);
    for (const float v : ends) std::printf(" %.9g", v);
    std::printf("\ncamera %s %.9g %.9g %.9g %.9g\n", path, CAM_X, CAM_Y, CAM_VX, CAM_VY);
    return DUMP_TRACE(path) && std::fflush(stdout) == 0;
}

} // namespace

int main(int argc, char** argv) {
    while (argc > 2 && std::strcmp(argv[1], "--trace") == 0) {
        char* end = nullptr;
        const long c = std::strtol(argv[2], &end, 10);
        if (*argv[2] == '\0' || *end != '\0' || c < 0 || c >= RC_COLUMNS) return DUMP_USAGE();
        if (DUMP_TRACES == static_cast<int>(std::size(DUMP_TRACED))) return DUMP_USAGE();
        DUMP_TRACED[DUMP_TRACES++] = static_cast<int>(c);
        argc -= 2;
        argv += 2;
    }
    if (argc < 3 || argc % 2 == 0) return DUMP_USAGE();
    struct STEP {
        SDLKey key;
        int frames;
    };
    STEP steps[32];
    const int count = (argc - 3) / 2;
    if (count > 32) return DUMP_USAGE();
    for (int i = 0; i < count; ++i) {
        const char* arg = argv[3 + 2 * i];
        const char* colon = std::strchr(arg, ':');
        if (colon == nullptr) return DUMP_USAGE();
        const std::string name(arg, colon);
        steps[i].frames = std::atoi(colon + 1);
        steps[i].key = SDLK_UNKNOWN;
        for (const auto& [word, key] : DUMP_KEYS) {
            if (name == word) steps[i].key = key;
        }
        if (steps[i].key == SDLK_UNKNOWN) return DUMP_USAGE();
        if (steps[i].frames <= 0) return DUMP_USAGE();
    }
    TEST_START(argv[1]);
    // The viewer's first frame: no key is held, so the camera stays at its start pose.
    DRAW_ALL();
    if (!DUMP_FRAME(argv[2])) return 1;
    // Each key goes down before the first of its frames and up before the next key's.
    for (int i = 0; i < count; ++i) {
        DUMP_KEY(SDL_KEYDOWN, steps[i].key);
        for (int f = 0; f < steps[i].frames; ++f) {
            WINDOWEVENTS();
            DRAW_ALL();
        }
        if (!DUMP_FRAME(argv[4 + 2 * i])) return 1;
        DUMP_KEY(SDL_KEYUP, steps[i].key);
    }
    // Ends without exit handlers: the system libraries SDL starts keep a block that the
    // sanitizer build's leak check would report, and nothing is left to flush.
    _exit(0);
}
