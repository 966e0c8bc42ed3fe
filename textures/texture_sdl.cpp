// The desktop's texture decoder: the header check against the file size, SDL's decoder, the
// crop to 128 x 128 and the colour read of each pixel.
#include "textures/texture_sdl.h"

#include "textures/bmp.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// Turns an open BMP file into a wall texture through SDL. TEX_READ wraps the descriptor in a
// stream and measures it, TEX_DECODE checks the header and returns a surface, and TEX_FROMSURFACE
// crops that into the record, fetching raw pixels with SDL_GETPIXEL. Reasons for a failure travel
// in SDL's error text, which TEX_READ returns. The surface belongs to TEX_READ once decoded, and
// it frees it after taking the figures and pixels.
uint32_t SDL_GETPIXEL(SDL_Surface* surface, uint16_t x, uint16_t y) {
    int bpp = surface->format->BytesPerPixel;
    const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * bpp;
    switch (bpp) {
    case 1:
        return p[0];
    case 2:
        return *reinterpret_cast<const uint16_t*>(p);
    case 3:
        return p[0] + p[1] * 256u + p[2] * 65536u;
    case 4:
        return *reinterpret_cast<const uint32_t*>(p);
    default:
        return 0;
    }
}

SDL_Surface* TEX_DECODE(SDL_RWops* rw, int64_t fileSize) {
    // The check needs no more than these 54 bytes: the bit-field masks after them read as 0, and
    // it does not look at them.
    uint8_t head[54] = {};
    size_t got = SDL_RWread(rw, head, 1, sizeof head);
    if (const char* why = TEX_CHECKHEADER(head, got, fileSize)) {
        SDL_SetError("%s", why);
        return nullptr;
    }
    // SDL decodes from the stream's current position, so the header bytes just read must be
    // rewound.
    if (SDL_RWseek(rw, 0, RW_SEEK_SET) != 0) return nullptr;
    // The 0 leaves rw open, since TEX_READ closes it on every path.
    SDL_Surface* surface = SDL_LoadBMP_RW(rw, 0);
    if (surface == nullptr) return nullptr;
    int bpp = surface->format->BytesPerPixel;
    // SDL_GETPIXEL reads only 1 to 4 bytes per pixel.
    if (surface->w <= 0 || surface->h <= 0 || bpp < 1 || bpp > 4) {
        SDL_FreeSurface(surface);
        SDL_SetError("the decoded image has no usable pixels");
        return nullptr;
    }
    return surface;
}

void TEX_FROMSURFACE(SDL_Surface* surface, TTEXTURE& t) {
    // The minimum is taken before the cast: a width of 300 gives 128, where a bare cast would give
    // 44.
    t.W = static_cast<uint8_t>(std::min(surface->w, TEX_SIZE));
    t.H = static_cast<uint8_t>(std::min(surface->h, TEX_SIZE));
    const SDL_PixelFormat* f = surface->format;
    // SDL's colour read looks a channel up in tables of up to 8 bits: for a wider one (10-bit
    // channels with a 2-bit alpha) it would read past them, so its top 8 bits are taken here.
    const bool wide = f->palette == nullptr &&
                      (__builtin_popcount(f->Rmask) > 8 || __builtin_popcount(f->Gmask) > 8 ||
                       __builtin_popcount(f->Bmask) > 8);
    SDL_LockSurface(surface);
    for (uint16_t x = 0; x < TEX_SIZE; ++x) {
        for (uint16_t y = 0; y < TEX_SIZE; ++y) {
            // This test also keeps SDL_GETPIXEL inside the surface, as it checks no bounds.
            if (x >= t.W || y >= t.H) {
                t.PIX[x][y] = 0;
                continue;
            }
            const uint32_t pixel = SDL_GETPIXEL(surface, x, y);
            if (wide) {
                t.PIX[x][y] = TEX_CHANNEL(pixel, f->Rmask) << 16 |
                              TEX_CHANNEL(pixel, f->Gmask) << 8 | TEX_CHANNEL(pixel, f->Bmask);
                continue;
            }
            Uint8 r = 0, g = 0, b = 0;
            // SDL resolves a palette index or the format's masks here, so both kinds of surface
            // share this path.
            SDL_GetRGB(pixel, surface->format, &r, &g, &b);
            t.PIX[x][y] = (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
        }
    }
    SDL_UnlockSurface(surface);
}

// The figures describe the whole image, not the crop: 200 pixels across at 24 bits give 600, 3 and
// 200.
TEX_FIGURES TEX_SURFACEFIGURES(const SDL_Surface* surface) {
    return {surface->pitch, surface->format->BytesPerPixel, surface->w};
}

const char* TEX_READ(int fd, TTEXTURE& t, TEX_FIGURES& figures) {
    SDL_RWops* rw = nullptr;
    if (FILE* file = fdopen(fd, "rb")) {
        // SDL_TRUE hands the FILE, and the descriptor with it, to rw; only when no rw is made must
        // it be closed here.
        rw = SDL_RWFromFP(file, SDL_TRUE);
        if (rw == nullptr) std::fclose(file);
    } else {
        close(fd);
        SDL_SetError("%s", std::strerror(errno));
    }
    SDL_Surface* surface = nullptr;
    if (rw != nullptr) {
        int64_t fileSize = SDL_RWseek(rw, 0, RW_SEEK_END);
        if (fileSize >= 0 && SDL_RWseek(rw, 0, RW_SEEK_SET) == 0) {
            surface = TEX_DECODE(rw, fileSize);
        }
        // The surface holds its own pixels, so the stream can go before they are read.
        SDL_RWclose(rw);
    }
    // This text lies in SDL's own buffer, which a later SDL error overwrites, so the caller must
    // use it at once.
    if (surface == nullptr) return SDL_GetError();
    figures = TEX_SURFACEFIGURES(surface);
    TEX_FROMSURFACE(surface, t);
    SDL_FreeSurface(surface);
    return nullptr;
}
