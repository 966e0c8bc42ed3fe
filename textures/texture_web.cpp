// The web build's texture decoder: the header read and checked first, the web's own checks of
// the depth, compression, masks and palette indices, then stb_image, or our own small decoder
// for the layouts stb_image cannot read (run-length data included), with SDL's colours and
// report figures.
#include "textures/texture_web.h"

#include "textures/bmp.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

namespace {

// len bytes of f from at into data; false if the file ends before them or cannot be read.
bool WEB_READAT(std::FILE* f, int64_t at, int64_t len, std::vector<uint8_t>& data) {
    data.resize(static_cast<size_t>(len));
    if (len == 0) return true;
    return std::fseek(f, static_cast<long>(at), SEEK_SET) == 0 &&
           std::fread(data.data(), 1, data.size(), f) == data.size();
}

// A mask of one run of set bits.
bool WEB_CONTIGUOUS(uint32_t mask) {
    if (mask == 0) return false;
    const uint32_t low = mask >> __builtin_ctz(mask);
    return (low & (low + 1)) == 0;
}

// What the web refuses beyond the shared header check: layouts that are not a BMP file's
// (SDL decodes some of them as if uncompressed, to colours the file never meant).
const char* WEB_REFUSE(const TEX_BMPLAYOUT& l, int64_t fileSize) {
    if (l.HEADER != 12 && l.HEADER < 40) return "the BMP info header has an unknown size";
    if (l.PALETTEAT > fileSize) return "the BMP info header is larger than its file";
    const uint32_t b = l.BITS;
    if (b != 1 && b != 2 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32)
        return "the BMP header gives an unsupported pixel depth";
    switch (l.COMPRESSION) {
    case TEX_BI_RGB:
        return nullptr;
    case TEX_BI_RLE8:
    case TEX_BI_RLE4:
        if (b != (l.COMPRESSION == TEX_BI_RLE8 ? 8u : 4u))
            return "the BMP header gives run-length data at a depth it is not for";
        if (l.TOPDOWN) return "a top-down BMP file cannot be run-length-compressed";
        return nullptr;
    case TEX_BI_BITFIELDS:
        break;
    case TEX_BI_JPEG:
    case TEX_BI_PNG:
        return "BMP files holding JPEG or PNG data cannot be decoded: save the file "
               "uncompressed";
    default:
        return "the BMP header gives an unknown compression";
    }
    // OS/2's 64-byte header has no bit fields: there the value means Huffman coding.
    if (l.HEADER == 64)
        return "Huffman-coded BMP files cannot be decoded: save the file uncompressed";
    if (b != 16 && b != 32) return "the BMP header gives bit fields at a depth that has none";
    const uint64_t depth = (uint64_t{1} << b) - 1;
    for (int k = 0; k < 3; ++k) {
        if (!WEB_CONTIGUOUS(l.MASK[k]) || l.MASK[k] > depth)
            return "the BMP bit fields are not three runs of bits within the pixel";
    }
    if ((l.MASK[0] & l.MASK[1]) != 0 || (l.MASK[0] & l.MASK[2]) != 0 ||
        (l.MASK[1] & l.MASK[2]) != 0)
        return "the BMP bit fields overlap";
    return nullptr;
}

// The raw bits of the pixel at column x of a stored row: a palette index up to 8 bits, the
// little-endian word of 2, 3 or 4 bytes above.
uint32_t WEB_PIXEL(const uint8_t* row, int64_t x, uint32_t bits) {
    if (bits <= 8) {
        const int64_t bit = x * bits;
        const int shift = 8 - static_cast<int>(bits) - static_cast<int>(bit % 8);
        return (row[bit / 8] >> shift) & ((1u << bits) - 1);
    }
    const uint8_t* p = row + x * (bits / 8);
    uint32_t v = 0;
    for (uint32_t k = 0; k < bits / 8; ++k) v |= uint32_t{p[k]} << (8 * k);
    return v;
}

// The stored row holding image row y (row 0 at the top).
const uint8_t* WEB_ROW(const TEX_BMPLAYOUT& l, const uint8_t* pixels, int64_t y) {
    return pixels + (l.TOPDOWN ? y : l.H - 1 - y) * l.ROWBYTES;
}

// Whether stb_image reads this layout as SDL does: its header sizes, its depths, one plane,
// bit fields only at 16 and 32 bits with a 40, 108 or 124-byte header and channels of at most
// 8 bits, and the pixel data where stb_image expects it: right after the header (and masks)
// above 8 bits, after a palette of 1 to 256 whole entries up to 8.
bool WEB_STBREADS(const TEX_BMPLAYOUT& l) {
    const uint32_t h = l.HEADER;
    if ((h != 40 && h != 56 && h != 108 && h != 124) || l.PLANES != 1 || l.BITS == 2) return false;
    int64_t end = 14 + int64_t{h};
    if (l.COMPRESSION == TEX_BI_BITFIELDS) {
        if (h == 56) return false;
        for (int k = 0; k < 3; ++k) {
            if (__builtin_popcount(l.MASK[k]) > 8) return false;
        }
        if (h == 40) end += 12;
    }
    if (l.BITS > 8) return l.OFFSET == end;
    const int64_t paletteBytes = l.OFFSET - end;
    return paletteBytes % 4 == 0 && paletteBytes >= 4 && paletteBytes <= 256 * 4;
}

// stb_image's decoding of file (the file up to the end of its pixel data) into t. stb_image
// widens a channel of n < 8 bits by repeating its bits, SDL by TEX_WIDEN's rule: the top n
// bits of stb_image's byte are the channel's value, widened again by that rule.
const char* WEB_STB(const TEX_BMPLAYOUT& l, const std::vector<uint8_t>& file, TTEXTURE& t) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* rgb =
        stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &channels, 3);
    if (rgb == nullptr) return "the BMP file cannot be decoded";
    int channelBits[3] = {8, 8, 8};
    for (int k = 0; k < 3; ++k) {
        if (l.BITS == 16 || l.COMPRESSION == TEX_BI_BITFIELDS)
            channelBits[k] = __builtin_popcount(l.MASK[k]);
    }
    for (int x = 0; x < t.W; ++x) {
        for (int y = 0; y < t.H; ++y) {
            const stbi_uc* p = rgb + (static_cast<size_t>(y) * w + x) * 3;
            uint32_t texel = 0;
            for (int k = 0; k < 3; ++k) {
                const int n = channelBits[k];
                texel = texel << 8 | (n >= 8 ? p[k] : TEX_WIDEN(p[k] >> (8 - n), n));
            }
            t.PIX[x][y] = texel;
        }
    }
    stbi_image_free(rgb);
    return nullptr;
}

// Our own decoding of the uncompressed pixels into t, for the layouts stb_image refuses or
// reads otherwise than SDL: 2-bit palettes, header sizes of 12 (whose 3-byte palette entries
// stb_image miscounts), 52, 64 and others past 40, a gap or a palette before pixels of 16
// bits and more, more than 256 palette entries, a plane count other than 1, bit fields in a
// 56-byte header or with channels wider than 8 bits. The palette indices are checked.
void WEB_OWN(const TEX_BMPLAYOUT& l, const std::vector<uint8_t>& palette, const uint8_t* pixels,
             TTEXTURE& t) {
    for (int y = 0; y < t.H; ++y) {
        const uint8_t* row = WEB_ROW(l, pixels, y);
        for (int x = 0; x < t.W; ++x) {
            const uint32_t v = WEB_PIXEL(row, x, l.BITS);
            if (l.BITS <= 8) {
                const uint8_t* e = palette.data() + size_t{v} * l.ENTRY;
                t.PIX[x][y] = uint32_t{e[2]} << 16 | uint32_t{e[1]} << 8 | e[0];
            } else {
                t.PIX[x][y] = TEX_CHANNEL(v, l.MASK[0]) << 16 | TEX_CHANNEL(v, l.MASK[1]) << 8 |
                              TEX_CHANNEL(v, l.MASK[2]);
            }
        }
    }
}

// The palette indices SDL's run-length decoder leaves in an image of pitch bytes per row
// (one byte per pixel, unwritten ones 0) from the run-length data of len bytes at data;
// false if the data ends before its end-of-bitmap mark. As SDL's does, it starts at the
// bottom row, and a pixel written past the end of a row goes on into the padding and the
// row below, one moved past the image is dropped.
bool WEB_UNRLE(const TEX_BMPLAYOUT& l, const uint8_t* data, int64_t len, int64_t pitch,
               std::vector<uint8_t>& image) {
    image.assign(static_cast<size_t>(l.H * pitch), 0);
    const auto total = static_cast<int64_t>(image.size());
    const bool rle8 = l.COMPRESSION == TEX_BI_RLE8;
    int64_t at = 0;
    int64_t row = l.H - 1; // the image row being written, 0 at the top
    int64_t x = 0;
    const auto next = [&](uint8_t& byte) {
        if (at >= len) return false;
        byte = data[at++];
        return true;
    };
    const auto put = [&](uint8_t index) {
        const int64_t spot = row * pitch + x++;
        if (spot >= 0 && spot < total) image[static_cast<size_t>(spot)] = index;
    };
    for (;;) {
        uint8_t count = 0, value = 0;
        if (!next(count) || !next(value)) return false;
        if (count > 0) {
            // A run: one index, or at 4 bits two alternating ones.
            for (int i = 0; i < count; ++i)
                put(rle8 ? value : i % 2 == 0 ? value >> 4 : value & 15);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            --row;
            break;
        case 1: // end of bitmap
            return true;
        case 2: { // a move right and up
            uint8_t right = 0, up = 0;
            if (!next(right) || !next(up)) return false;
            x += right;
            row -= up;
            break;
        }
        default: { // that many indices as they are, padded to a whole 16-bit word
            uint8_t byte = 0;
            const int bytes = rle8 ? value : (value + 1) / 2;
            for (int i = 0; i < value; ++i) {
                if ((rle8 || i % 2 == 0) && !next(byte)) return false;
                put(rle8 ? byte : i % 2 == 0 ? byte >> 4 : byte & 15);
            }
            if (bytes % 2 == 1 && !next(byte)) return false;
            break;
        }
        }
    }
}

} // namespace

const char* TEX_DECODEWEB(std::FILE* f, TTEXTURE& t, TEX_FIGURES& figures) {
    if (std::fseek(f, 0, SEEK_END) != 0) return "the file cannot be read";
    const int64_t size = std::ftell(f);
    std::vector<uint8_t> head;
    if (size < 0 || !WEB_READAT(f, 0, std::min<int64_t>(size, TEX_BMPHEAD), head))
        return "the file cannot be read";
    if (const char* why = TEX_CHECKHEADER(head.data(), head.size(), size)) return why;
    const TEX_BMPLAYOUT l = TEX_LAYOUT(head.data(), head.size());
    if (const char* why = WEB_REFUSE(l, size)) return why;

    // The palette entries the file holds before its pixel data (and its end), up to the
    // number the image has; the header check has bounded the pixel data by the file's size.
    std::vector<uint8_t> palette;
    uint32_t colours = 0;
    if (l.BITS <= 8) {
        const int64_t room = std::min(l.OFFSET, size) - l.PALETTEAT;
        colours = static_cast<uint32_t>(std::clamp<int64_t>(room / l.ENTRY, 0, l.COLOURS));
        if (!WEB_READAT(f, l.PALETTEAT, int64_t{colours} * l.ENTRY, palette))
            return "the file cannot be read";
    }
    // stb_image is given the file up to the end of its pixel data, whose start the layouts it
    // reads keep within the first kilobytes; our own decoder only the pixel data.
    const bool rle = l.COMPRESSION == TEX_BI_RLE8 || l.COMPRESSION == TEX_BI_RLE4;
    const bool stb = !rle && WEB_STBREADS(l);
    const int64_t from = stb ? 0 : l.OFFSET;
    std::vector<uint8_t> data;
    std::vector<uint8_t> image;
    const uint8_t* pixels = nullptr;
    TEX_BMPLAYOUT stored = l; // the layout of the pixels decoded from here on
    if (rle) {
        // Run-length data, read up to the 64 MiB rule, becomes one index byte per pixel in
        // rows top first, as uncompressed 8-bit pixels are stored.
        const int64_t len = std::clamp<int64_t>(size - l.OFFSET, 0, TEX_MAXBYTES);
        if (!WEB_READAT(f, l.OFFSET, len, data)) return "the file cannot be read";
        stored.BITS = 8;
        stored.ROWBYTES = TEX_DECODEDPITCH(l.W, 8);
        stored.TOPDOWN = true;
        if (!WEB_UNRLE(l, data.data(), len, stored.ROWBYTES, image)) {
            return len < size - l.OFFSET ? "the BMP run-length data takes more than 64 MiB"
                                         : "the BMP run-length data ends before its end mark";
        }
        pixels = image.data();
    } else {
        if (!WEB_READAT(f, from, l.OFFSET - from + l.H * l.ROWBYTES, data))
            return "the file cannot be read";
        pixels = data.data() + (l.OFFSET - from);
    }
    if (l.BITS <= 8) {
        for (int64_t y = 0; y < l.H; ++y) {
            const uint8_t* row = WEB_ROW(stored, pixels, y);
            for (int64_t x = 0; x < l.W; ++x) {
                if (WEB_PIXEL(row, x, stored.BITS) >= colours)
                    return colours == 0 ? "the BMP palette is missing"
                                        : "a pixel's colour index is beyond the BMP palette";
            }
        }
    }

    std::memset(&t, 0, sizeof t);
    t.W = static_cast<uint8_t>(std::min<int64_t>(l.W, TEX_SIZE));
    t.H = static_cast<uint8_t>(std::min<int64_t>(l.H, TEX_SIZE));
    if (stb) {
        if (const char* why = WEB_STB(l, data, t)) return why;
    } else {
        WEB_OWN(stored, palette, pixels, t);
    }
    figures.BPP = TEX_DECODEDBPP(l.BITS);
    figures.PITCH = static_cast<int>(TEX_DECODEDPITCH(l.W, l.BITS));
    figures.W = static_cast<int>(l.W);
    return nullptr;
}

const char* TEX_READWEB(int fd, TTEXTURE& t, TEX_FIGURES& figures) {
    std::FILE* f = fdopen(fd, "rb");
    if (f == nullptr) {
        close(fd);
        return "the file cannot be read";
    }
    const char* why = TEX_DECODEWEB(f, t, figures);
    std::fclose(f);
    return why;
}

#if defined(__EMSCRIPTEN__)
// On the web, SDL_LoadBMP serves only the images the browser decoded while preloading, and
// there is no SDL_RWops to read a file through (SDL_RWFromFile gives a small integer, and
// SDL_RWFromFP does not exist), so the file is read and decoded without SDL there.
const char* TEX_READ(int fd, TTEXTURE& t, TEX_FIGURES& figures) {
    return TEX_READWEB(fd, t, figures);
}
#endif
