// The desktop's texture decoder: the shared checks, SDL's decoder through a stream over the
// file's descriptor (or our own where SDL has no format), the crop and each pixel's colour.
#include "textures/texture_sdl.h"

#include "textures/bmp.h"
#include "textures/decoder.h"

#include <algorithm>
#include <cerrno>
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

namespace {

// SDL's words for a bit-field layout it has no surface format for.
constexpr const char* SDL_NOFORMAT = "Unknown pixel format";

// The file open on a descriptor as SDL reads it: through pread from a position of its own, a
// 64 KiB buffer before it, so that SDL's reads of a byte at a time stay cheap.
struct SDL_FDSTREAM {
    int FD;
    int64_t SIZE;
    int64_t POS;
    int64_t BUFAT;
    int64_t BUFLEN;
    uint8_t BUF[64 * 1024];
};

SDL_FDSTREAM& SDL_STREAMOF(SDL_RWops* rw) {
    return *static_cast<SDL_FDSTREAM*>(rw->hidden.unknown.data1);
}

int SDL_FDSEEK(SDL_RWops* rw, int offset, int whence) {
    SDL_FDSTREAM& s = SDL_STREAMOF(rw);
    const int64_t base = whence == RW_SEEK_CUR ? s.POS : whence == RW_SEEK_END ? s.SIZE : 0;
    const int64_t pos = base + offset;
    if (pos < 0 || pos > INT32_MAX) {
        SDL_SetError("the BMP file cannot be read: a seek outside it");
        return -1;
    }
    s.POS = pos;
    return static_cast<int>(pos);
}

// Whole items of size bytes, as stdio's fread gives them; fewer at the end, once a read fails
// or once the loading is to stop (looked at with each refill of the buffer, a fraction of a
// millisecond of SDL's decoding apart), which ends SDL's decoding there.
int SDL_FDREAD(SDL_RWops* rw, void* ptr, int size, int maxnum) {
    SDL_FDSTREAM& s = SDL_STREAMOF(rw);
    if (size <= 0 || maxnum <= 0) return 0;
    auto* out = static_cast<uint8_t*>(ptr);
    const int64_t want = std::min<int64_t>(int64_t{size} * maxnum, s.SIZE - s.POS);
    int64_t done = 0;
    while (done < want) {
        if (s.POS < s.BUFAT || s.POS >= s.BUFAT + s.BUFLEN) {
            s.BUFAT = s.POS;
            s.BUFLEN = std::min<int64_t>(sizeof s.BUF, s.SIZE - s.POS);
            if (!TEX_READAT(s.FD, s.BUFAT, s.BUFLEN, s.BUF)) {
                s.BUFLEN = 0;
                break;
            }
        }
        const int64_t n = std::min(want - done, s.BUFAT + s.BUFLEN - s.POS);
        std::memcpy(out + done, s.BUF + (s.POS - s.BUFAT), static_cast<size_t>(n));
        done += n;
        s.POS += n;
    }
    return static_cast<int>(done / size);
}

int SDL_FDWRITE(SDL_RWops*, const void*, int, int) {
    SDL_SetError("a texture file is only read");
    return -1;
}

int SDL_FDCLOSE(SDL_RWops*) {
    return 0;
}

// The last byte SDL reads of a file: the end of its pixel data or run-length data, or of the
// palette entries it reads up to 8 bits.
int64_t SDL_LASTBYTE(const TEX_BMPFILE& file) {
    const TEX_BMPLAYOUT& l = file.LAYOUT;
    const int64_t data =
        file.RUNS.empty() ? l.H * l.ROWBYTES : static_cast<int64_t>(file.RUNS.size());
    return std::max(l.OFFSET + data, l.PALETTEAT + int64_t{l.COLOURS} * l.ENTRY);
}

// Whether every pixel of a palettised surface indexes one of the held colours.
bool SDL_INDICESHELD(SDL_Surface* surface, uint32_t held) {
    for (int y = 0; y < surface->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
        if (!TEX_INDICESHELD(row, surface->w, 8, held)) return false;
    }
    return true;
}

} // namespace

const char* TEX_DECODESDL(const TEX_BMPFILE& file, TTEXTURE& t, TEX_FIGURES& figures) {
    if (SDL_LASTBYTE(file) > INT32_MAX) return TEX_DECODEBMP(file, t, figures);
    // Module-level for its 64 KiB buffer, as the bank's records are.
    static SDL_FDSTREAM stream;
    stream = {};
    stream.FD = file.FD;
    stream.SIZE = std::min<int64_t>(file.SIZE, INT32_MAX);
    SDL_RWops* rw = SDL_AllocRW();
    if (rw == nullptr) return "out of memory";
    rw->seek = SDL_FDSEEK;
    rw->read = SDL_FDREAD;
    rw->write = SDL_FDWRITE;
    rw->close = SDL_FDCLOSE;
    rw->hidden.unknown.data1 = &stream;
    SDL_ClearError();
    SDL_Surface* surface = SDL_LoadBMP_RW(rw, 0);
    SDL_FreeRW(rw);
    if (TEX_OUT.stopped()) {
        if (surface != nullptr) SDL_FreeSurface(surface);
        return TEX_STOPPED;
    }
    if (surface == nullptr) {
        const char* why = SDL_GetError();
        if (file.LAYOUT.COMPRESSION == TEX_BI_BITFIELDS && std::strcmp(why, SDL_NOFORMAT) == 0)
            return TEX_DECODEBMP(file, t, figures);
        return why[0] != '\0' ? why : "the BMP file cannot be decoded";
    }
    const int bpp = surface->format->BytesPerPixel;
    const char* why = nullptr;
    if (surface->w <= 0 || surface->h <= 0 || bpp < 1 || bpp > 4) {
        why = "the decoded image has no usable pixels";
    } else if (file.LAYOUT.BITS <= 8) {
        const uint32_t held = TEX_HELDCOLOURS(file.LAYOUT, file.SIZE);
        SDL_LockSurface(surface);
        if (bpp != 1 || !SDL_INDICESHELD(surface, held)) why = TEX_BADINDEX(held);
        SDL_UnlockSurface(surface);
    }
    if (why == nullptr) {
        figures = {surface->pitch, bpp, surface->w};
        TEX_FROMSURFACE(surface, t);
    }
    SDL_FreeSurface(surface);
    return why;
}

const char* TEX_READ(int fd, TTEXTURE& t, TEX_FIGURES& figures) {
    return TEX_READWITH(fd, TEX_DECODESDL, t, figures);
}
