// Wall texture loading: the open test, a check of the BMP header against the file size,
// SDL's decoder, the crop to 128 x 128 and the colour read of each pixel.
#include "textures/texture.h"

#include "app/console.h"
#if defined(__EMSCRIPTEN__)
#include "textures/texture_web.h"
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

uint32_t TEX_LE16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}

uint32_t TEX_LE32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int TEX_DECODEDBPP(uint32_t bits) {
    return bits <= 8 ? 1 : static_cast<int>((bits + 7) / 8);
}

int64_t TEX_DECODEDPITCH(int64_t width, uint32_t bits) {
    return (width * TEX_DECODEDBPP(bits) + 3) / 4 * 4;
}

namespace {

constexpr uint32_t TEX_BI_RGB = 0;
constexpr uint32_t TEX_BI_BITFIELDS = 3;

} // namespace

int EXISTFILE(const char* path, std::string& why) {
    why.clear();
    struct stat info {};
    if (lstat(path, &info) != 0) {
        // No such name (or no texture folder at all): absent, silently.
        if (errno == ENOENT || errno == ENOTDIR) return -1;
        why = std::strerror(errno);
        return -1;
    }
    const bool link = S_ISLNK(info.st_mode);
    if (stat(path, &info) != 0) {
        why = std::strerror(errno);
        if (link && errno == ENOENT) why += " (a link to a missing file)";
        return -1;
    }
    // Devices and named pipes are never opened: opening one may block or have effects.
    if (!S_ISREG(info.st_mode)) {
        why = "not a regular file";
        return -1;
    }
    // Non-blocking, so that a named pipe put in the file's place since is not waited on.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        why = "not a regular file";
        return -1;
    }
    return fd;
}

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

const char* TEX_CHECKHEADER(const uint8_t* head, size_t len, int64_t fileSize) {
    if (len < 26 || head[0] != 'B' || head[1] != 'M') return "not a BMP file";
    int64_t offset = TEX_LE32(head + 10);
    uint32_t headerSize = TEX_LE32(head + 14);
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bits = 0;
    uint32_t compression = TEX_BI_RGB;
    if (headerSize == 12) {
        width = TEX_LE16(head + 18);
        height = TEX_LE16(head + 20);
        bits = TEX_LE16(head + 24);
    } else {
        if (len < 54) return "the BMP header is truncated";
        width = static_cast<int32_t>(TEX_LE32(head + 18));
        height = static_cast<int32_t>(TEX_LE32(head + 22));
        bits = TEX_LE16(head + 28);
        compression = TEX_LE32(head + 30);
    }
    height = std::abs(height); // negative heights mark top-down images
    if (width <= 0 || height <= 0) return "the BMP header gives no pixels";
    if (width > TEX_MAXSIDE || height > TEX_MAXSIDE)
        return "refused, wider or taller than 4096 pixels (only the top-left 128 x 128 pixels "
               "are used: crop it)";
    if (bits == 0 || bits > 32) return "the BMP header gives an unsupported pixel depth";
    if (TEX_DECODEDPITCH(width, bits) * height > TEX_MAXBYTES)
        return "refused, its decoded image would take more than 64 MiB (only the top-left "
               "128 x 128 pixels are used: crop it)";
    // Run-length data may encode any area in a few bytes; the limits above bound it.
    if (compression == TEX_BI_RGB || compression == TEX_BI_BITFIELDS) {
        int64_t rowBytes = (width * bits + 31) / 32 * 4;
        if (offset + height * rowBytes > fileSize) return "the BMP pixel data is truncated";
    }
    return nullptr;
}

SDL_Surface* TEX_DECODE(SDL_RWops* rw, int64_t fileSize) {
    uint8_t head[54] = {};
    size_t got = SDL_RWread(rw, head, 1, sizeof head);
    if (const char* why = TEX_CHECKHEADER(head, got, fileSize)) {
        SDL_SetError("%s", why);
        return nullptr;
    }
    if (SDL_RWseek(rw, 0, RW_SEEK_SET) != 0) return nullptr;
    SDL_Surface* surface = SDL_LoadBMP_RW(rw, 0);
    if (surface == nullptr) return nullptr;
    int bpp = surface->format->BytesPerPixel;
    if (surface->w <= 0 || surface->h <= 0 || bpp < 1 || bpp > 4) {
        SDL_FreeSurface(surface);
        SDL_SetError("the decoded image has no usable pixels");
        return nullptr;
    }
    return surface;
}

void TEX_FROMSURFACE(SDL_Surface* surface, TTEXTURE& t) {
    t.W = static_cast<uint8_t>(std::min(surface->w, TEX_SIZE));
    t.H = static_cast<uint8_t>(std::min(surface->h, TEX_SIZE));
    SDL_LockSurface(surface);
    for (uint16_t x = 0; x < TEX_SIZE; ++x) {
        for (uint16_t y = 0; y < TEX_SIZE; ++y) {
            if (x >= t.W || y >= t.H) {
                t.PIX[x][y] = 0;
                continue;
            }
            Uint8 r = 0, g = 0, b = 0;
            SDL_GetRGB(SDL_GETPIXEL(surface, x, y), surface->format, &r, &g, &b);
            t.PIX[x][y] = (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
        }
    }
    SDL_UnlockSurface(surface);
}

void TEX_ABSENT(TTEXTURE& t) {
    std::memset(&t, 0, sizeof t);
    t.W = 1;
    t.H = 1;
    t.PIX[0][0] = TEX_MISSING;
}

std::string TEX_PATH(const std::string& folder, const char* name) {
    return folder + "/" + name + ".bmp";
}

#if defined(__EMSCRIPTEN__)
// On the web, SDL_LoadBMP serves only the images the browser decoded while preloading, and
// there is no SDL_RWops to read a file through (SDL_RWFromFile gives a small integer, and
// SDL_RWFromFP does not exist), so the file is read and decoded without SDL there.
const char* TEX_READ(int fd, TTEXTURE& t, TEX_FIGURES& figures) {
    return TEX_READSTB(fd, t, figures);
}
#else
const char* TEX_READ(int fd, TTEXTURE& t, TEX_FIGURES& figures) {
    SDL_RWops* rw = nullptr;
    if (FILE* file = fdopen(fd, "rb")) {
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
        SDL_RWclose(rw);
    }
    if (surface == nullptr) return SDL_GetError();
    figures.PITCH = surface->pitch;
    figures.BPP = surface->format->BytesPerPixel;
    figures.W = surface->w;
    TEX_FROMSURFACE(surface, t);
    SDL_FreeSurface(surface);
    return nullptr;
}
#endif

void LOADWALL(const char* name, TTEXTURE& t, const std::string& folder, bool* opened,
              std::string* why) {
    std::string path = TEX_PATH(folder, name);
    std::string reason;
    const int fd = EXISTFILE(path.c_str(), reason);
    if (opened != nullptr) *opened = fd >= 0;
    if (why != nullptr) *why = reason;
    if (fd < 0) {
        if (!reason.empty()) CON_ERRORLN(("cannot open " + path + ": " + reason).c_str());
        TEX_ABSENT(t);
        return;
    }
    // The file is opened once: the decoder reads it through the descriptor just opened.
    TEX_FIGURES figures{};
    if (const char* failure = TEX_READ(fd, t, figures)) {
        CON_ERRORLN(("cannot decode " + path + ": " + failure).c_str());
        TEX_ABSENT(t);
        return;
    }
    std::string report = path + " " + std::to_string(figures.PITCH) + " div " +
                         std::to_string(figures.BPP) + "=" + std::to_string(figures.W);
    CON_WRITELN(report.c_str());
}
