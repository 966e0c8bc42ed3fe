// Test tool: starts the viewer under SDL's dummy driver in a given folder, draws its first
// frame and writes it as a binary PPM, to compare with a screenshot of the real window.
#include "app/shell.h"
#include "tests/harness.h"
#include "world/camera.h"

#include <SDL.h>
#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: frame_dump <folder holding sprites/> <output.ppm>\n");
        return 2;
    }
    const std::string out = argv[2];
    TEST_START(argv[1]);
    // The viewer's first frame: no key is held, so the camera stays at its start pose.
    DRAW_ALL();
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (f == nullptr) {
        std::perror(out.c_str());
        return 1;
    }
    std::fprintf(f, "P6\n%d %d\n255\n", SYS_SCREEN->w, SYS_SCREEN->h);
    for (int r = 0; r < SYS_SCREEN->h; ++r) {
        const auto* row = static_cast<const uint8_t*>(SYS_SCREEN->pixels) + r * SYS_SCREEN->pitch;
        for (int c = 0; c < SYS_SCREEN->w; ++c) {
            uint8_t rgb[3];
            SDL_GetRGB(reinterpret_cast<const uint32_t*>(row)[c], SYS_SCREEN->format, &rgb[0],
                       &rgb[1], &rgb[2]);
            std::fwrite(rgb, 1, 3, f);
        }
    }
    if (std::fclose(f) != 0) {
        std::perror(out.c_str());
        return 1;
    }
    // Ends without exit handlers: the system libraries SDL starts keep a block that the
    // sanitizer build's leak check would report, and nothing is left to flush.
    _exit(0);
}
