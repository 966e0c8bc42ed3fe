// One input of the texture decoding path fed from memory, shared by the fuzz target and the
// regression test that replays the inputs the fuzzer once found.
#include "tests/fuzz/textures_input.h"

#include "textures/bank.h"
#include "textures/texture_sdl.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>

namespace {

// Module-level, as in the bank: a texture record is 64 KB.
TTEXTURE FUZZ_LOADED;
TTEXTURE FUZZ_DARK;

[[noreturn]] void FUZZ_FAIL(const char* what) {
    std::fprintf(stderr, "texture input: %s\n", what);
    std::abort();
}

} // namespace

bool FUZZ_TEXTURE(const uint8_t* data, size_t size) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (rw == nullptr) return false;
    SDL_ClearError();
    SDL_Surface* surface = TEX_DECODE(rw, static_cast<int64_t>(size));
    SDL_RWclose(rw);
    if (surface == nullptr) {
        if (SDL_GetError()[0] == '\0') FUZZ_FAIL("refused without a reason");
        return false;
    }
    TEX_FROMSURFACE(surface, FUZZ_LOADED);
    SDL_FreeSurface(surface);
    const TTEXTURE& t = FUZZ_LOADED;
    if (t.W < 1 || t.W > TEX_SIZE || t.H < 1 || t.H > TEX_SIZE) FUZZ_FAIL("size out of range");
    DARKWALL(FUZZ_LOADED, FUZZ_DARK);
    for (int x = 0; x < t.W; ++x) {
        for (int y = 0; y < t.H; ++y) {
            if (t.PIX[x][y] > 0xFFFFFF) FUZZ_FAIL("a texel has a top byte");
            if (FUZZ_DARK.PIX[x][y] != ((t.PIX[x][y] >> 1) & 0x7F7F7F)) FUZZ_FAIL("bad dark texel");
        }
    }
    return true;
}
