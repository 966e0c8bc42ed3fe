// BMP file rules: the field readers, the header check against the file size, the decoded
// image's layout and the file's layout as its header gives it.
#include "textures/bmp.h"

#include "textures/texture.h"

#include <algorithm>
#include <cstdlib>

// Reads a BMP file's header and turns pixel bits into 8-bit colours. TEX_LAYOUT gathers the
// header's little-endian fields into one record, and TEX_CHECKHEADER passes or refuses the file
// from that record. TEX_CHANNEL cuts a channel out of a pixel and has TEX_WIDEN scale it. Nothing
// here opens a file or keeps state between calls.
uint32_t TEX_LE16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}

uint32_t TEX_LE32(const uint8_t* p) {
    // The top byte is cast before its shift: as a promoted int, a value of 128 or more would
    // overflow into the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int TEX_DECODEDBPP(uint32_t bits) {
    return bits <= 8 ? 1 : static_cast<int>((bits + 7) / 8);
}

int64_t TEX_DECODEDPITCH(int64_t width, uint32_t bits) {
    // Three pixels at 24 bits take 9 bytes, padded to 12.
    return (width * TEX_DECODEDBPP(bits) + 3) / 4 * 4;
}

TEX_BMPLAYOUT TEX_LAYOUT(const uint8_t* head, size_t len) {
    // The zeroed copy lets every field be read at its fixed offset however short the file is; the
    // last one, the alpha mask, ends at byte 70.
    uint8_t h[TEX_BMPHEAD] = {};
    std::copy(head, head + std::min(len, TEX_BMPHEAD), h);
    TEX_BMPLAYOUT l{};
    l.HEADER = TEX_LE32(h + 14);
    const bool os2 = l.HEADER == 12;
    if (os2) {
        // These sizes are unsigned 16-bit fields, so an image with this header never comes out
        // top-down.
        l.W = TEX_LE16(h + 18);
        l.H = TEX_LE16(h + 20);
        l.PLANES = TEX_LE16(h + 22);
        l.BITS = TEX_LE16(h + 24);
        l.COMPRESSION = TEX_BI_RGB;
    } else {
        l.W = static_cast<int32_t>(TEX_LE32(h + 18));
        l.H = static_cast<int32_t>(TEX_LE32(h + 22));
        l.PLANES = TEX_LE16(h + 26);
        l.BITS = TEX_LE16(h + 28);
        l.COMPRESSION = TEX_LE32(h + 30);
    }
    l.TOPDOWN = l.H < 0;
    // H is 64 bits wide, so even the lowest 32-bit height has a positive counterpart.
    l.H = std::abs(l.H);
    l.OFFSET = TEX_LE32(h + 10);
    // Stored rows are padded to whole 32-bit words: 10 pixels at 1 bit give 41 / 32 * 4 = 4 bytes.
    l.ROWBYTES = (l.W * l.BITS + 31) / 32 * 4;
    l.PALETTEAT = 14 + int64_t{l.HEADER};
    l.ENTRY = os2 ? 3 : 4;
    const uint32_t used = os2 ? 0 : TEX_LE32(h + 46);
    l.COLOURS = l.BITS > 8 ? 0 : used == 0 || used > 256 ? 256 : used;
    if (l.COMPRESSION == TEX_BI_BITFIELDS) {
        for (int k = 0; k < 3; ++k) l.MASK[k] = TEX_LE32(h + 54 + 4 * k);
        if (l.HEADER >= 56) l.MASK[3] = TEX_LE32(h + 66);
    } else if (l.COMPRESSION == TEX_BI_RGB && (l.BITS == 15 || l.BITS == 16)) {
        l.MASK[0] = 0x7C00;
        l.MASK[1] = 0x03E0;
        l.MASK[2] = 0x001F;
    } else if (l.COMPRESSION == TEX_BI_RGB && (l.BITS == 24 || l.BITS == 32)) {
        l.MASK[0] = 0x00FF0000;
        l.MASK[1] = 0x0000FF00;
        l.MASK[2] = 0x000000FF;
        if (l.BITS == 32) l.MASK[3] = 0xFF000000;
    }
    return l;
}

const char* TEX_CHECKHEADER(const uint8_t* head, size_t len, int64_t fileSize) {
    // The length is tested first, so the signature and the header size at byte 14 are read only
    // when present. 26 bytes are the file header plus OS/2's 12-byte header.
    if (len < 26 || head[0] != 'B' || head[1] != 'M') return "not a BMP file";
    if (TEX_LE32(head + 14) != 12 && len < 54) return "the BMP header is truncated";
    const TEX_BMPLAYOUT l = TEX_LAYOUT(head, len);
    if (l.W <= 0 || l.H <= 0) return "the BMP header gives no pixels";
    if (l.W > TEX_MAXSIDE || l.H > TEX_MAXSIDE)
        return "refused, wider or taller than 4096 pixels (only the top-left 128 x 128 pixels "
               "are used: crop it)";
    if (l.BITS == 0 || l.BITS > 32) return "the BMP header gives an unsupported pixel depth";
    if (TEX_DECODEDPITCH(l.W, l.BITS) * l.H > TEX_MAXBYTES)
        return "refused, its decoded image would take more than 64 MiB (only the top-left "
               "128 x 128 pixels are used: crop it)";
    // Run-length data may encode any area in a few bytes; the limits above bound it.
    if (l.COMPRESSION == TEX_BI_RGB || l.COMPRESSION == TEX_BI_BITFIELDS) {
        if (l.OFFSET + l.H * l.ROWBYTES > fileSize) return "the BMP pixel data is truncated";
    }
    return nullptr;
}

uint32_t TEX_WIDEN(uint32_t v, int n) {
    if (n <= 0) return 0;
    if (n > 8) return v >> (n - 8);
    return v * 255 / ((1u << n) - 1);
}

uint32_t TEX_CHANNEL(uint32_t pixel, uint32_t mask) {
    // __builtin_ctz is undefined for 0, so an empty mask must leave here.
    if (mask == 0) return 0;
    // With mask 0x03E0, pixel 0x0200 shifts down by 5 to 16, and 16 * 255 / 31 gives 131.
    return TEX_WIDEN((pixel & mask) >> __builtin_ctz(mask), __builtin_popcount(mask));
}
