// Both texture decoders over one input from memory: SDL's through an SDL_RWops, the web's
// through a stdio stream, their textures and report figures compared.
#include "tests/fuzz/textures_both.h"

#include "textures/texture_sdl.h"
#include "textures/texture_web.h"

#include <SDL.h>
#include <cstdio>
#include <string>

namespace {

// Module-level, as in the bank: a texture record is 64 KB.
TTEXTURE BOTH_DESKTOP;
TTEXTURE BOTH_WEB;

// SDL's words for a bit-field layout it has no surface format for: the one refusal the web
// may decode past.
constexpr const char* BOTH_NOFORMAT = "Unknown pixel format";

} // namespace

FUZZ_OUTCOME FUZZ_BOTH(const uint8_t* data, size_t size) {
    FUZZ_OUTCOME o;
    TEX_FIGURES desktop{};
    SDL_ClearError();
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* surface = rw != nullptr ? TEX_DECODE(rw, static_cast<int64_t>(size)) : nullptr;
    if (rw != nullptr) SDL_RWclose(rw);
    if (surface != nullptr) {
        desktop = TEX_SURFACEFIGURES(surface);
        TEX_FROMSURFACE(surface, BOTH_DESKTOP);
        SDL_FreeSurface(surface);
    } else {
        o.DESKTOP = SDL_GetError();
        if (o.DESKTOP.empty()) o.DESKTOP = "refused without a reason";
    }

    TEX_FIGURES web{};
    // An empty stream cannot be opened in memory: there is nothing to decode.
    std::FILE* f = size > 0 ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : nullptr;
    if (size == 0) {
        o.WEB = "an empty file";
    } else if (f == nullptr) {
        o.WEB = "cannot open the input as a stream";
    } else {
        if (const char* why = TEX_DECODEWEB(f, BOTH_WEB, web)) o.WEB = why;
        std::fclose(f);
    }

    if (o.WEB.empty() && !o.DESKTOP.empty() && o.DESKTOP != BOTH_NOFORMAT) {
        o.DIFFER = "the web decodes what the desktop refuses: " + o.DESKTOP;
    } else if (o.WEB.empty() && o.DESKTOP.empty()) {
        char line[160] = "";
        if (web.PITCH != desktop.PITCH || web.BPP != desktop.BPP || web.W != desktop.W) {
            std::snprintf(line, sizeof line, "report figures %d div %d=%d on the web, %d div %d=%d",
                          web.PITCH, web.BPP, web.W, desktop.PITCH, desktop.BPP, desktop.W);
        } else if (BOTH_WEB.W != BOTH_DESKTOP.W || BOTH_WEB.H != BOTH_DESKTOP.H) {
            std::snprintf(line, sizeof line, "%d x %d on the web, %d x %d on the desktop",
                          BOTH_WEB.W, BOTH_WEB.H, BOTH_DESKTOP.W, BOTH_DESKTOP.H);
        } else {
            for (int x = 0; x < TEX_SIZE && line[0] == '\0'; ++x) {
                for (int y = 0; y < TEX_SIZE && line[0] == '\0'; ++y) {
                    if (BOTH_WEB.PIX[x][y] == BOTH_DESKTOP.PIX[x][y]) continue;
                    std::snprintf(line, sizeof line,
                                  "texel (%d, %d) %06x on the web, %06x on the desktop", x, y,
                                  BOTH_WEB.PIX[x][y], BOTH_DESKTOP.PIX[x][y]);
                }
            }
        }
        o.DIFFER = line;
    }
    return o;
}
