// Test tool: starts the viewer under SDL's dummy driver in a given folder, draws its first
// frame and the frames after held keys, and writes each as a binary PPM for comparisons,
// with the end points of each frame's rays on standard output.
#include "app/events.h"
#include "app/shell.h"
#include "render/rayends.h"
#include "tests/harness.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

int DUMP_USAGE() {
    std::fprintf(stderr,
                 "usage: frame_dump FOLDER OUT.ppm [KEY:FRAMES OUT.ppm]...\n"
                 "  FOLDER holds sprites/; the first OUT.ppm gets the first frame, each later\n"
                 "  one the frame after KEY (left, right, up or down) was held FRAMES frames;\n"
                 "  relative OUT.ppm paths are taken from FOLDER. For each frame written,\n"
                 "  one line on stdout: 'rays OUT.ppm' and the x and y of each column's ray\n"
                 "  end point, column 0 first\n");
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

// Writes the frame just drawn as a PPM at path, then its ray end points on stdout, each to
// 9 significant digits, so that a float read back is the float written.
bool DUMP_FRAME(const char* path) {
    if (!TEST_WRITEFRAME(path)) return false;
    float ends[2 * RC_COLUMNS];
    if (!RC_ENDPOINTS(ends)) {
        std::fprintf(stderr, "frame_dump: no frame has been cast\n");
        return false;
    }
    std::printf("rays %s", path);
    for (const float v : ends) std::printf(" %.9g", v);
    std::printf("\n");
    return std::fflush(stdout) == 0;
}

} // namespace

int main(int argc, char** argv) {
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
