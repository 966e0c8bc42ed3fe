// BMP fixture writer of every test that needs a BMP file, the fixture tool and the fuzzer's
// seeds: 1, 2, 4, 8, 16, 24 or 32 bits, bottom-up or top-down, RLE8, bit fields, or a bare
// header; any header size, palette size, gap before the pixels and plane count.
#pragma once

#include <algorithm>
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
    // The pixel at (x, y), row 0 at the top, when set: 0xRRGGBB at 24 and 32 bits (the raw
    // word at 32 bits with MASKS), the raw word at 16 bits, the palette index up to 8 bits.
    // Unset: gradients from SEED.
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
    // after the gap; one inside the palette cuts the palette there).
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
    // A header shorter than 52 bytes is followed by the three masks; larger ones hold them.
    const uint32_t body = std::max(14 + s.HEADER, fields && !os2 ? 66u : 0u);
    const uint32_t offset =
        s.OFFSET >= 0 ? static_cast<uint32_t>(s.OFFSET) : body + colours * entry + s.GAP;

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
        // The masks right after the first 40 bytes: inside a header from 52 bytes on (zero
        // without bit fields), after a shorter one, and in OS/2's 64-byte one only with them.
        const bool inHeader = s.HEADER >= 52 && s.HEADER != 64;
        const size_t masksWritten = inHeader ? (s.HEADER >= 56 ? 4 : 3) : fields ? 3 : 0;
        for (size_t k = 0; k < masksWritten; ++k) BMP_PUT32(out, fields ? masks[k] : 0);
        while (out.size() < body) out.push_back(0);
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

// A kind of BMP file the desktop's and the web's decoders are compared on, and whether both
// decode it (then with the same texels and figures) or both refuse it (in WHY's words, where
// given).
struct BMP_KIND {
    std::string NAME;
    std::vector<uint8_t> FILE;
    bool DECODES;
    std::string WHY = {};
};

// file with the 32-bit field at at set to v.
inline std::vector<uint8_t> BMP_PATCH32(std::vector<uint8_t> file, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) file[at + k] = static_cast<uint8_t>(v >> (8 * k));
    return file;
}

// Every kind the decoders are compared on: each header version, palette depth, pixel depth
// with and without a palette, bit-field layout (those SDL has no pixel format for too),
// rule-breaking layout, run-length data at and past its bound, and what both refuse. The
// fuzzer's seeds, and a test of both decoders in the suite.
inline std::vector<BMP_KIND> BMP_KINDS() {
    // Indices 252 ... 255 of a full 256-colour palette, and the widest range of 16-bit words:
    // every 5- and 6-bit channel value appears in the top-left 128 x 128.
    const auto top = [](int x, int y) { return static_cast<uint32_t>(252 + (x + y) % 4); };
    const auto words = [](int x, int y) {
        return static_cast<uint32_t>((x % 32) << 11 | (y % 64) << 5 | (x + y) % 32);
    };
    const auto words4444 = [](int x, int y) {
        return static_cast<uint32_t>((x % 16) << 8 | (y % 16) << 4 | (x + y) % 16 | 0xF000);
    };
    const auto words1010102 = [](int x, int y) {
        return static_cast<uint32_t>(x * 8) << 20 | static_cast<uint32_t>(y * 8) << 10 |
               static_cast<uint32_t>((x * 3 + y * 5) % 1024) | 0xC0000000u;
    };
    const std::string noJpeg =
        "BMP files holding JPEG or PNG data cannot be decoded: save the file uncompressed";
    const auto words2310 = [](int x, int y) { return static_cast<uint32_t>(x * 977 + y * 131); };
    std::vector<BMP_KIND> k = {
        {"1-bit palette", BMP_FILE({.W = 13, .H = 5, .BITS = 1}), true},
        {"2-bit palette", BMP_FILE({.W = 7, .H = 5, .BITS = 2}), true},
        {"4-bit palette", BMP_FILE({.W = 9, .H = 5, .BITS = 4}), true},
        {"8-bit palette", BMP_FILE({.W = 9, .H = 7, .BITS = 8}), true},
        {"8-bit palette, top-down", BMP_FILE({.W = 9, .H = 7, .BITS = 8, .TOPDOWN = true}), true},
        {"8-bit, indices 252 to 255", BMP_FILE({.W = 6, .H = 4, .BITS = 8, .VALUE = top}), true},
        {"4-bit, 3 colours used", BMP_FILE({.W = 6, .H = 4, .BITS = 4, .COLOURS = 3}), true},
        {"8-bit, colours-used 0", BMP_FILE({.W = 6, .H = 4, .BITS = 8, .CLRUSED = 0}), true},
        {"OS/2 1-bit", BMP_FILE({.W = 13, .H = 5, .BITS = 1, .HEADER = 12}), true},
        {"OS/2 2-bit", BMP_FILE({.W = 7, .H = 5, .BITS = 2, .HEADER = 12}), true},
        {"OS/2 4-bit", BMP_FILE({.W = 9, .H = 5, .BITS = 4, .HEADER = 12}), true},
        {"OS/2 8-bit, indices 252 to 255",
         BMP_FILE({.W = 6, .H = 4, .BITS = 8, .VALUE = top, .HEADER = 12}), true},
        {"OS/2 24-bit", BMP_FILE({.W = 5, .H = 3, .BITS = 24, .HEADER = 12}), true},
        {"16-bit 5-5-5", BMP_FILE({.W = 128, .H = 128, .BITS = 16, .VALUE = words}), true},
        {"16-bit 5-6-5",
         BMP_FILE({.W = 128, .H = 128, .BITS = 16, .BITFIELDS = true, .VALUE = words}), true},
        {"16-bit 1-5-5-5, 56-byte header",
         BMP_FILE({.W = 128,
                   .H = 64,
                   .BITS = 16,
                   .BITFIELDS = true,
                   .VALUE = words,
                   .HEADER = 56,
                   .MASKS = {0x7C00, 0x03E0, 0x001F, 0x8000}}),
         true},
        {"16-bit 4-4-4-4, 56-byte header",
         BMP_FILE({.W = 16,
                   .H = 16,
                   .BITS = 16,
                   .BITFIELDS = true,
                   .VALUE = words4444,
                   .HEADER = 56,
                   .MASKS = {0x0F00, 0x00F0, 0x000F, 0xF000}}),
         true},
        {"16-bit 4-4-4, which SDL has no format for",
         BMP_FILE({.W = 16,
                   .H = 16,
                   .BITS = 16,
                   .BITFIELDS = true,
                   .VALUE = words4444,
                   .MASKS = {0x0F00, 0x00F0, 0x000F}}),
         true},
        {"16-bit with a palette", BMP_FILE({.W = 5, .H = 3, .BITS = 16, .COLOURS = 16}), true},
        {"16-bit 5-6-5 with a palette",
         BMP_FILE({.W = 5, .H = 3, .BITS = 16, .BITFIELDS = true, .COLOURS = 16}), true},
        {"24-bit", BMP_FILE({.W = 5, .H = 3, .BITS = 24}), true},
        {"24-bit with a palette", BMP_FILE({.W = 5, .H = 3, .BITS = 24, .COLOURS = 16}), true},
        {"32-bit", BMP_FILE({.W = 5, .H = 3, .BITS = 32}), true},
        {"32-bit with a palette", BMP_FILE({.W = 5, .H = 3, .BITS = 32, .COLOURS = 2}), true},
        {"32-bit bit fields", BMP_FILE({.W = 5, .H = 3, .BITS = 32, .BITFIELDS = true}), true},
        {"32-bit bit fields, blue-green-red",
         BMP_FILE(
             {.W = 5, .H = 3, .BITS = 32, .BITFIELDS = true, .MASKS = {0xFF, 0xFF00, 0xFF0000}}),
         true},
        {"32-bit alpha bit fields, 56-byte header",
         BMP_FILE({.W = 5,
                   .H = 3,
                   .BITS = 32,
                   .BITFIELDS = true,
                   .HEADER = 56,
                   .MASKS = {0xFF000000, 0xFF0000, 0xFF00, 0xFF}}),
         true},
        {"32-bit 10-10-10-2, 56-byte header",
         BMP_FILE({.W = 128,
                   .H = 128,
                   .BITS = 32,
                   .BITFIELDS = true,
                   .VALUE = words1010102,
                   .HEADER = 56,
                   .MASKS = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}}),
         true},
        {"16-bit 2-3-1, which SDL has no format for",
         BMP_FILE({.W = 9,
                   .H = 4,
                   .BITS = 16,
                   .BITFIELDS = true,
                   .VALUE = words2310,
                   .MASKS = {0x0030, 0x000E, 0x0001}}),
         true},
        {"16-bit 3-10-3, which SDL has no format for",
         BMP_FILE({.W = 9,
                   .H = 4,
                   .BITS = 16,
                   .BITFIELDS = true,
                   .VALUE = words2310,
                   .MASKS = {0xE000, 0x1FF8, 0x0007}}),
         true},
        {"16-bit 5-6-5, a junk alpha mask in a 124-byte header",
         BMP_FILE({.W = 9,
                   .H = 4,
                   .BITS = 16,
                   .BITFIELDS = true,
                   .VALUE = words2310,
                   .HEADER = 124,
                   .MASKS = {0xF800, 0x07E0, 0x001F, 0xFFFF0000}}),
         true},
        {"32-bit 8-8-8 in unusual places, which SDL has no format for",
         BMP_FILE({.W = 5,
                   .H = 3,
                   .BITS = 32,
                   .BITFIELDS = true,
                   .MASKS = {0x0FF00000, 0x000FF000, 0x00000FF0}}),
         true},
        {"32-bit 7-8-8-8 alpha bit fields, 56-byte header, which SDL has no format for",
         BMP_FILE({.W = 5,
                   .H = 3,
                   .BITS = 32,
                   .BITFIELDS = true,
                   .HEADER = 56,
                   .MASKS = {0x7F000000, 0xFF0000, 0xFF00, 0xFF}}),
         true},
        {"32-bit 12-8-12, which SDL has no format for",
         BMP_FILE({.W = 5,
                   .H = 3,
                   .BITS = 32,
                   .BITFIELDS = true,
                   .MASKS = {0xFFF00000, 0x000FF000, 0x00000FFF}}),
         true},
        {"1-bit, a palette of 256", BMP_FILE({.W = 13, .H = 5, .BITS = 1, .COLOURS = 256}), true},
        {"4-bit, a palette of 300", BMP_FILE({.W = 9, .H = 5, .BITS = 4, .COLOURS = 300}), true},
        {"8-bit, a gap after the palette", BMP_FILE({.W = 9, .H = 5, .BITS = 8, .GAP = 20}), true},
        {"24-bit, a gap before the pixels", BMP_FILE({.W = 5, .H = 3, .BITS = 24, .GAP = 6}), true},
        {"8-bit, pixels starting inside the palette",
         BMP_FILE({.W = 9, .H = 5, .BITS = 8, .OFFSET = 54 + 200 * 4}), true},
        {"24-bit, 2 planes", BMP_FILE({.W = 5, .H = 3, .BITS = 24, .PLANES = 2}), true},
        {"8-bit, 0 planes", BMP_FILE({.W = 9, .H = 5, .BITS = 8, .PLANES = 0}), true},
        {"1-bit, the Huffman code of OS/2's 64-byte header",
         BMP_FILE({.W = 13, .H = 5, .BITS = 1, .HEADER = 64, .COMPRESSION = 3}), false,
         "Huffman-coded BMP files cannot be decoded: save the file uncompressed"},
        {"RLE8", BMP_FILE({.W = 20, .H = 9, .BITS = 8, .RLE8 = true}), true},
        {"24-bit, JPEG data", BMP_FILE({.W = 5, .H = 3, .BITS = 24, .COMPRESSION = 4}), false,
         noJpeg},
        {"24-bit, PNG data", BMP_FILE({.W = 5, .H = 3, .BITS = 24, .COMPRESSION = 5}), false,
         noJpeg},
        {"24-bit, an unknown compression", BMP_FILE({.W = 5, .H = 3, .BITS = 24, .COMPRESSION = 9}),
         false, "the BMP header gives an unknown compression"},
        {"24-bit bit fields", BMP_FILE({.W = 5, .H = 3, .BITS = 24, .COMPRESSION = 3}), false},
        {"15 bits per pixel", BMP_FILE({.W = 5, .H = 3, .BITS = 15}), false},
        {"8-bit, an index beyond the palette", BMP_FILE({.W = 9, .H = 5, .BITS = 8, .COLOURS = 2}),
         false},
        {"OS/2 8-bit, an index beyond the stored palette",
         BMP_FILE({.W = 6, .H = 4, .BITS = 8, .VALUE = top, .HEADER = 12, .COLOURS = 16}), false},
        {"8-bit, the palette past the end of the file",
         BMP_PATCH32(BMP_FILE({.W = 9, .H = 5, .BITS = 8}), 14, 0x7FFFFFFF), false},
        {"32-bit, overlapping bit fields",
         BMP_FILE({.W = 5, .H = 3, .BITS = 32, .BITFIELDS = true, .MASKS = {0xFF00, 0xFF0, 0xFF}}),
         false},
        {"24-bit, an info header larger than the file",
         BMP_PATCH32(BMP_FILE({.W = 5, .H = 3, .BITS = 24}), 14, 0x83000028), false},
        {"header of 24 bytes", BMP_PATCH32(BMP_FILE({.W = 5, .H = 3, .BITS = 24}), 14, 24), false},
    };
    // In OS/2's 64-byte header, the bit-field value means Huffman coding: the web refuses it.
    for (const uint32_t header : {52u, 56u, 64u, 108u, 124u, 44u, 200u}) {
        const std::string h = std::to_string(header) + "-byte header";
        k.push_back({"8-bit, " + h, BMP_FILE({.W = 9, .H = 5, .BITS = 8, .HEADER = header}), true});
        k.push_back(
            {"24-bit, " + h, BMP_FILE({.W = 5, .H = 3, .BITS = 24, .HEADER = header}), true});
        k.push_back({"16-bit 5-6-5, " + h,
                     BMP_FILE({.W = 5, .H = 3, .BITS = 16, .BITFIELDS = true, .HEADER = header}),
                     header != 64});
    }
    // Run-length data as it is given, after the header and a 16-colour palette of 4 or 8 bits.
    const auto rle = [](int w, int h, int bits, std::vector<uint8_t> data, bool topDown = false) {
        std::vector<uint8_t> f = BMP_FILE(
            {.W = w, .H = h, .BITS = bits, .TOPDOWN = topDown, .HEADERONLY = true, .COLOURS = 16});
        f = BMP_PATCH32(f, 30, bits == 4 ? 2 : 1);
        f.insert(f.end(), data.begin(), data.end());
        return f;
    };
    // Rows bottom first: runs, absolute indices (padded to a word), a move, end of line and of
    // bitmap; RLE4's runs alternate two indices.
    const std::vector<uint8_t> rle8 = {3, 1, 0, 3, 4, 5, 6, 0, 0, 0,  0, 2,  1, 1,
                                       2, 9, 0, 0, 0, 4, 7, 8, 9, 10, 5, 11, 0, 1};
    const std::vector<uint8_t> rle4 = {7, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0,
                                       0, 0,    0, 2, 2, 0, 3,    0xAB, 0,    1};
    k.push_back({"RLE8, runs, absolute indices and a move", rle(7, 4, 8, rle8), true});
    k.push_back({"RLE4, runs, absolute indices and a move", rle(7, 4, 4, rle4), true});
    k.push_back({"RLE8, a run past the end of its row", rle(3, 2, 8, {5, 1, 0, 1}), true});
    k.push_back({"RLE8, cut before its end mark", rle(7, 4, 8, {3, 1, 0, 0, 3, 2}), false});
    k.push_back({"RLE8, an index beyond the palette", rle(3, 2, 8, {3, 20, 0, 1}), false});
    const std::string topDown = "a top-down BMP file cannot be run-length-compressed";
    k.push_back({"RLE8, top-down", rle(3, 2, 8, {3, 1, 0, 1}, true), false, topDown});
    k.push_back({"RLE4, top-down", rle(3, 2, 4, {3, 0x12, 0, 1}, true), false, topDown});
    // The longest encoding of a 3 x 2 image, 4 * 3 * 2 + 2 * 2 + 2 bytes: each pixel skipped
    // by a move of one, each row ended, then the end mark. One move more is past the bound.
    std::vector<uint8_t> longest;
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 3; ++x) longest.insert(longest.end(), {0, 2, 1, 0});
        longest.insert(longest.end(), {0, 0});
    }
    longest.insert(longest.end(), {0, 1});
    k.push_back({"RLE8, the longest encoding of its image", rle(3, 2, 8, longest), true});
    longest.insert(longest.begin(), {0, 2, 1, 0});
    k.push_back({"RLE8, longer than any encoding of its image", rle(3, 2, 8, longest), false,
                 "the BMP run-length data is longer than any encoding of its image"});
    k.push_back({"RLE4, longer than any encoding of its 1 x 1 image",
                 rle(1, 1, 4, {0, 2, 1, 0, 0, 2, 1, 0, 0, 1}), false,
                 "the BMP run-length data is longer than any encoding of its image"});
    k.push_back({"RLE8, bytes after its end mark", rle(3, 2, 8, {3, 1, 0, 1, 0, 0, 7, 7}), true});
    k.push_back({"RLE8, runs drawing more pixels than the image has",
                 rle(2, 2, 8, {4, 1, 1, 2, 0, 1}), false,
                 "the BMP run-length data draws more pixels than its image has"});
    k.push_back({"RLE4, a move that moves nowhere", rle(4, 2, 4, {2, 0x11, 0, 2, 0, 0, 0, 1}),
                 false, "the BMP run-length data holds a move that moves nowhere"});
    k.push_back(
        {"RLE8 at 4 bits per pixel", BMP_PATCH32(rle(3, 2, 4, {3, 1, 0, 1}), 30, 1), false});
    std::vector<uint8_t> cut = BMP_FILE({.W = 9, .H = 5, .BITS = 24});
    cut.pop_back();
    k.push_back({"24-bit, the pixel data cut short", cut, false});
    return k;
}
