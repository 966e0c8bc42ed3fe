// Hostile texture files fed through the fuzz target's decoding path from memory: headers that
// lie about sizes, depths and offsets. An input the fuzzer finds failing becomes a row here.
#include "tests/fuzz/textures_input.h"
#include "tests/textures_bmp.h"
#include "textures/bmp.h"
#include "textures/texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> BMP(int w, int h, int bits, bool topDown = false, bool rle8 = false) {
    return BMP_FILE({.W = w, .H = h, .BITS = bits, .TOPDOWN = topDown, .RLE8 = rle8});
}

void PUT32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PUT16(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    f[at] = static_cast<uint8_t>(v);
    f[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Header offsets of the 40-byte info header.
constexpr size_t OFFSET = 10, WIDTH = 18, HEIGHT = 22, BITS = 28, COMPRESSION = 30;

struct HOSTILE {
    const char* NAME;
    std::vector<uint8_t> FILE;
    bool DECODES;
};

std::vector<HOSTILE> HOSTILES() {
    std::vector<HOSTILE> cases;
    auto patched = [](std::vector<uint8_t> f, size_t at, uint32_t v) {
        PUT32(f, at, v);
        return f;
    };
    cases.push_back({"complete 24-bit file", BMP(5, 3, 24), true});
    cases.push_back({"empty", {}, false});
    cases.push_back({"two bytes BM", {'B', 'M'}, false});
    {
        std::vector<uint8_t> f = BMP(5, 3, 24);
        f.resize(40);
        cases.push_back({"cut inside the info header", f, false});
    }
    {
        std::vector<uint8_t> f = BMP(64, 64, 24);
        f.resize(f.size() - 1);
        cases.push_back({"one byte of pixel data short", f, false});
    }
    cases.push_back({"height INT32_MIN (top-down overflow)",
                     patched(BMP(5, 3, 24), HEIGHT, 0x80000000u), false});
    cases.push_back(
        {"negative width", patched(BMP(5, 3, 24), WIDTH, static_cast<uint32_t>(-5)), false});
    cases.push_back({"width 16385", patched(BMP(5, 3, 24), WIDTH, 16385), false});
    cases.push_back({"height 60000", patched(BMP(5, 3, 24), HEIGHT, 60000), false});
    cases.push_back(
        {"data offset past the end", patched(BMP(5, 3, 24), OFFSET, 0xFFFFFFF0u), false});
    cases.push_back({"depth 0", patched(BMP(5, 3, 24), BITS, 0), false});
    {
        std::vector<uint8_t> f = BMP(5, 3, 24);
        PUT16(f, BITS, 64);
        cases.push_back({"depth 64", f, false});
    }
    cases.push_back({"4096 wide, one row", BMP(4096, 1, 24), true});
    cases.push_back({"4097 wide, one row", BMP(4097, 1, 24), false});
    cases.push_back({"1-bit, wider than 128", BMP(130, 3, 1), true});
    cases.push_back({"4-bit, taller than 128, top-down", BMP(3, 130, 4, true), true});
    cases.push_back({"RLE8", BMP(20, 10, 8, false, true), true});
    {
        // RLE data is short by nature; a small file may claim a large area.
        std::vector<uint8_t> f = BMP(2, 2, 8, false, true);
        PUT32(f, WIDTH, 4097);
        PUT32(f, HEIGHT, 4096);
        cases.push_back({"RLE8 claiming 4097 x 4096", f, false});
    }
    cases.push_back({"24-bit marked RLE8", patched(BMP(5, 3, 24), COMPRESSION, 1), false});
    {
        // Indices past a two-colour palette: refused by the decoder, never looked up.
        std::vector<uint8_t> f = BMP(16, 4, 8);
        PUT32(f, 46, 2); // colours used
        cases.push_back({"8-bit indices beyond a short palette", f, false});
    }
    return cases;
}

TEST(HostileTextures, DecodeOrRefuseWithinBounds) {
    for (const HOSTILE& h : HOSTILES()) {
        SCOPED_TRACE(h.NAME);
        std::string why;
        EXPECT_EQ(FUZZ_TEXTURE(h.FILE.data(), h.FILE.size(), &why), h.DECODES) << why;
    }
}

// Each row of pixel data is padded to a multiple of four bytes. A file that ends one byte
// short of its last padded row is refused before decoding; one that holds it exactly is
// decoded. Widths whose rows need 1, 2 or 3 bytes of padding, at each depth.
TEST(HostileTextures, PixelDataMustHoldEveryPaddedRow) {
    struct {
        int w, bits;
        size_t rowBytes;
    } const CASES[] = {
        {1, 24, 4}, {2, 24, 8}, {3, 24, 12}, {4, 24, 12}, {5, 24, 16}, {1, 8, 4},
        {3, 8, 4},  {5, 8, 8},  {7, 8, 8},   {9, 8, 12},  {9, 4, 8},   {33, 1, 8},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(std::to_string(c.w) + " wide at " + std::to_string(c.bits) + " bits");
        const std::vector<uint8_t> file = BMP(c.w, 3, c.bits);
        const size_t offset = file[10] | file[11] << 8;
        ASSERT_EQ(file.size(), offset + 3 * c.rowBytes);
        EXPECT_EQ(TEX_CHECKHEADER(file.data(), file.size(), static_cast<int64_t>(file.size())),
                  nullptr);
        std::string why;
        EXPECT_TRUE(FUZZ_TEXTURE(file.data(), file.size(), &why)) << why;
        const char* shortBy1 =
            TEX_CHECKHEADER(file.data(), file.size(), static_cast<int64_t>(file.size()) - 1);
        EXPECT_STREQ(shortBy1 != nullptr ? shortBy1 : "accepted",
                     "the BMP pixel data is truncated");
        EXPECT_FALSE(FUZZ_TEXTURE(file.data(), file.size() - 1, &why));
        EXPECT_EQ(why, "the BMP pixel data is truncated");
    }
}

} // namespace
