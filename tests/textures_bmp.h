// BMP fixture writer of every test that needs a BMP file, the fixture tool and the fuzzer's
// seeds: 1, 2, 4, 8, 16, 24 or 32 bits, bottom-up or top-down, RLE8, bit fields, or a bare
// header; any header size, palette size, gap before the pixels and plane count.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct BMP_FIXTURE {
    int32_t W = 0;
    int32_t H = 0;
    int BITS = 24;
    bool TOPDOWN = false;
    bool RLE8 = false;
    bool BITFIELDS = false;
    bool HEADERONLY = false;
    uint32_t SEED = 1;
    // The pixel at (x, y), row 0 at the top, when set: 0xRRGGBB at 24 and 32 bits, the raw
    // 16-bit word at 16 bits, the palette index up to 8 bits. Unset: gradients from SEED.
    std::function<uint32_t(int, int)> VALUE = {};
    // Palette entries as 0xRRGGBB, when set; unset: a ramp of COLOURS colours.
    std::vector<uint32_t> PALETTE = {};
    // The info header's size: 12 (OS/2, 16-bit sizes, 3-byte palette entries), 40, 52, 56,
    // 64 (OS/2 version 2), 108 or 124; from 52 on, it holds the bit-field masks itself.
    uint32_t HEADER = 40;
    // Palette entries written when PALETTE is unset: -1 for 2^BITS up to 8 bits, none above.
    int COLOURS = -1;
    // The colours-used field: -1 for the number of palette entries written.
    int64_t CLRUSED = -1;
    // Bytes between the palette and the pixel data, and the pixel data's offset (-1: right
    // after the gap).
    uint32_t GAP = 0;
    int64_t OFFSET = -1;
    uint32_t PLANES = 1;
    // The compression field (-1: 1 for RLE8, 3 for bit fields, 0 otherwise) and the bit-field
    // masks red, green, blue, alpha (empty: 5-6-5 at 16 bits, 8-8-8 at 32).
    int64_t COMPRESSION = -1;
    std::vector<uint32_t> MASKS = {};
};

inline void BMP_PUT16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void BMP_PUT32(std::vector<uint8_t>& out, uint32_t v) {
    BMP_PUT16(out, v & 0xFFFF);
    BMP_PUT16(out, v >> 16);
}

// A deterministic colour per pixel: smooth gradients with a seed-dependent stripe.
inline void BMP_COLOUR(const BMP_FIXTURE& s, int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) {
    if (s.VALUE) {
        const uint32_t v = s.VALUE(x, y);
        r = static_cast<uint8_t>(v >> 16);
        g = static_cast<uint8_t>(v >> 8);
        b = static_cast<uint8_t>(v);
        return;
    }
    r = static_cast<uint8_t>(x * 255 / (s.W > 1 ? s.W - 1 : 1));
    g = static_cast<uint8_t>(y * 255 / (s.H > 1 ? s.H - 1 : 1));
    b = static_cast<uint8_t>(((x + y + s.SEED) % 7) * 36);
}

// The number of palette entries the file of s holds.
inline uint32_t BMP_COLOURS(const BMP_FIXTURE& s) {
    if (!s.PALETTE.empty()) return static_cast<uint32_t>(s.PALETTE.size());
    if (s.COLOURS >= 0) return static_cast<uint32_t>(s.COLOURS);
    return s.BITS <= 8 ? 1u << s.BITS : 0;
}

// Palette index per pixel for the palettised depths.
inline uint8_t BMP_INDEX(const BMP_FIXTURE& s, int x, int y) {
    if (s.VALUE) return static_cast<uint8_t>(s.VALUE(x, y));
    const int colours = 1 << s.BITS;
    return static_cast<uint8_t>((x / 3 + y / 5 + static_cast<int>(s.SEED)) % colours);
}

inline std::vector<uint8_t> BMP_ROW(const BMP_FIXTURE& s, int y) {
    std::vector<uint8_t> row;
    if (s.BITS <= 8) {
        uint32_t acc = 0;
        int used = 0;
        for (int x = 0; x < s.W; ++x) {
            acc = (acc << s.BITS) | BMP_INDEX(s, x, y);
            used += s.BITS;
            if (used == 8) {
                row.push_back(static_cast<uint8_t>(acc));
                acc = 0;
                used = 0;
            }
        }
        if (used > 0) row.push_back(static_cast<uint8_t>(acc << (8 - used)));
    } else {
        for (int x = 0; x < s.W; ++x) {
            uint8_t r, g, b;
            BMP_COLOUR(s, x, y, r, g, b);
            if (s.VALUE && s.BITS == 32 && !s.MASKS.empty()) {
                BMP_PUT32(row, s.VALUE(x, y));
            } else if (s.VALUE && s.BITS == 16) {
                BMP_PUT16(row, s.VALUE(x, y));
            } else if (s.BITS == 16) {
                // X1R5G5B5, or R5G6B5 with bit fields.
                uint32_t v = s.BITFIELDS ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                                         : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
                BMP_PUT16(row, v);
            } else {
                row.push_back(b);
                row.push_back(g);
                row.push_back(r);
                if (s.BITS == 32) row.push_back(0xFF);
            }
        }
    }
    while (row.size() % 4 != 0) row.push_back(0);
    return row;
}

// RLE8: each row as runs of equal indices, closed by an end-of-line mark; end of bitmap last.
inline std::vector<uint8_t> BMP_RLE8(const BMP_FIXTURE& s) {
    std::vector<uint8_t> data;
    for (int i = 0; i < s.H; ++i) {
        const int y = s.H - 1 - i;
        int x = 0;
        while (x < s.W) {
            const uint8_t v = BMP_INDEX(s, x, y);
            int run = 1;
            while (x + run < s.W && run < 255 && BMP_INDEX(s, x + run, y) == v) ++run;
            data.push_back(static_cast<uint8_t>(run));
            data.push_back(v);
            x += run;
        }
        data.push_back(0);
        data.push_back(0);
    }
    data.push_back(0);
    data.push_back(1);
    return data;
}

inline std::vector<uint8_t> BMP_FILE(const BMP_FIXTURE& s) {
    const bool os2 = s.HEADER == 12;
    const uint32_t colours = BMP_COLOURS(s);
    const uint32_t entry = os2 ? 3 : 4;
    const bool fields = s.BITFIELDS && (s.BITS == 16 || s.BITS == 32);
    // A 40-byte header is followed by the three masks; larger ones hold them.
    const uint32_t masksAfter = fields && s.HEADER == 40 ? 12 : 0;
    const uint32_t offset = s.OFFSET >= 0 ? static_cast<uint32_t>(s.OFFSET)
                                          : 14 + s.HEADER + masksAfter + colours * entry + s.GAP;

    std::vector<uint8_t> pixels;
    if (!s.HEADERONLY) {
        if (s.RLE8) {
            pixels = BMP_RLE8(s);
        } else {
            for (int i = 0; i < s.H; ++i) {
                const std::vector<uint8_t> row = BMP_ROW(s, s.TOPDOWN ? i : s.H - 1 - i);
                pixels.insert(pixels.end(), row.begin(), row.end());
            }
        }
    }
    std::vector<uint32_t> masks = s.MASKS;
    if (masks.empty() && s.BITS == 16) masks = {0xF800, 0x07E0, 0x001F};
    if (masks.empty()) masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
    masks.resize(4, 0);

    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    BMP_PUT32(out, static_cast<uint32_t>(offset + pixels.size()));
    BMP_PUT32(out, 0);
    BMP_PUT32(out, offset);
    BMP_PUT32(out, s.HEADER);
    if (os2) {
        BMP_PUT16(out, static_cast<uint32_t>(s.W));
        BMP_PUT16(out, static_cast<uint32_t>(s.H));
        BMP_PUT16(out, s.PLANES);
        BMP_PUT16(out, static_cast<uint32_t>(s.BITS));
    } else {
        BMP_PUT32(out, static_cast<uint32_t>(s.W));
        BMP_PUT32(out, static_cast<uint32_t>(s.TOPDOWN ? -s.H : s.H));
        BMP_PUT16(out, s.PLANES);
        BMP_PUT16(out, static_cast<uint32_t>(s.BITS));
        BMP_PUT32(out, s.COMPRESSION >= 0 ? static_cast<uint32_t>(s.COMPRESSION)
                       : s.RLE8           ? 1
                       : fields           ? 3
                                          : 0);
        BMP_PUT32(out, static_cast<uint32_t>(pixels.size()));
        BMP_PUT32(out, 2835);
        BMP_PUT32(out, 2835);
        BMP_PUT32(out, s.CLRUSED >= 0 ? static_cast<uint32_t>(s.CLRUSED) : colours);
        BMP_PUT32(out, 0);
        // The masks, in the header from 52 bytes on (but not in OS/2's 64-byte one), or
        // right after a 40-byte one.
        const bool inHeader = s.HEADER >= 52 && s.HEADER != 64;
        const size_t masksWritten = inHeader ? (s.HEADER >= 56 ? 4 : 3) : fields ? 3 : 0;
        for (size_t k = 0; k < masksWritten; ++k) BMP_PUT32(out, fields ? masks[k] : 0);
        while (out.size() < 14 + s.HEADER) out.push_back(0);
    }
    for (uint32_t i = 0; i < colours; ++i) {
        // Unset: a ramp that differs from the index itself.
        const uint32_t last = colours > 1 ? colours - 1 : 1;
        const uint32_t c = !s.PALETTE.empty() ? s.PALETTE[i]
                                              : (i * 255 / last) << 16 | ((i * 97) & 0xFF) << 8 |
                                                    (255 - i * 255 / last);
        // Blue, green, red, and a reserved byte but in OS/2's entries.
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c >> 16));
        if (!os2) out.push_back(0);
    }
    while (out.size() < offset && s.OFFSET < 0) out.push_back(0);
    if (s.OFFSET >= 0) out.resize(offset, 0);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// The file of s as a string of bytes.
inline std::string BMP_STRING(const BMP_FIXTURE& s) {
    const std::vector<uint8_t> file = BMP_FILE(s);
    return std::string(file.begin(), file.end());
}

// Writes the bytes of a file to path; false if they cannot be written completely.
inline bool BMP_SAVE(const char* path, const std::vector<uint8_t>& file) {
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && written;
}

// Writes the file of s to path; false if it cannot be written completely.
inline bool BMP_WRITE(const char* path, const BMP_FIXTURE& s) {
    return BMP_SAVE(path, BMP_FILE(s));
}
