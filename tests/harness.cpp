// Shared test set-up: the viewer's own start-up under SDL's dummy video driver.
// Runs once per test process; later calls only change the working directory.
#include "tests/harness.h"

#include "app/shell.h"
#include "render/raycast.h"

#include <SDL.h>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

std::string TEST_SOURCEDIR() {
    return GC_SOURCE_DIR;
}

void TEST_START(const std::string& dir) {
    static bool started = false;
    // Runs on every call, ahead of the started check, and before INITALL because the textures are
    // found relative to the working directory.
    if (chdir(dir.c_str()) != 0) throw std::runtime_error("cannot change to " + dir);
    if (started) return;
    // SDL reads this when its video starts, so it must be set before INITALL; the 1 replaces any
    // value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    INITALL();
    started = true;
}

std::string TEST_TEMPDIR(const std::string& name) {
    std::string path =
        (std::filesystem::temp_directory_path() / ("gridcaster-" + name + "-XXXXXX")).string();
    // mkdtemp overwrites the six X's in place, so path then holds the real folder name.
    return mkdtemp(path.data()) != nullptr ? path : "";
}

bool TEST_WRITEFRAME(const std::string& out) {
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (f == nullptr) {
        std::perror(out.c_str());
        return false;
    }
    // For 400 x 300 this is a 15-byte header, followed by 360000 bytes of pixels.
    std::fprintf(f, "P6\n%d %d\n255\n", SYS_SCREEN->w, SYS_SCREEN->h);
    for (int r = 0; r < SYS_SCREEN->h; ++r) {
        // The pitch counts bytes and may exceed the width times 4, so rows are stepped before the
        // cast to pixels.
        const auto* row = static_cast<const uint8_t*>(SYS_SCREEN->pixels) + r * SYS_SCREEN->pitch;
        for (int c = 0; c < SYS_SCREEN->w; ++c) {
            uint8_t rgb[3];
            SDL_GetRGB(reinterpret_cast<const uint32_t*>(row)[c], SYS_SCREEN->format, &rgb[0],
                       &rgb[1], &rgb[2]);
            std::fwrite(rgb, 1, 3, f);
        }
    }
    // Closing flushes what is still buffered, so a failure here means an incomplete file.
    if (std::fclose(f) != 0) {
        std::perror(out.c_str());
        return false;
    }
    return true;
}

// Floats are compared as bits: == would accept 0.0 for -0.0 and reject a NaN identical to itself.
bool TEST_SAMERAY(const RC_RAYARRAYS& rays, int c, const RC_RAY& ray) {
    return rays.hit[c] == ray.hit && rays.mapX[c] == ray.mapX && rays.mapY[c] == ray.mapY &&
           rays.side[c] == ray.side &&
           std::bit_cast<uint32_t>(rays.perpDist[c]) == std::bit_cast<uint32_t>(ray.perpDist) &&
           std::bit_cast<uint32_t>(rays.rayDirX[c]) == std::bit_cast<uint32_t>(ray.rayDirX) &&
           std::bit_cast<uint32_t>(rays.rayDirY[c]) == std::bit_cast<uint32_t>(ray.rayDirY);
}
