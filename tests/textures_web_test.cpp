// Tests of the web build's texture decoder, our own, run natively: for each file, its texture
// and report figures must be the desktop's, and what the desktop refuses it must refuse.
#include "tests/fuzz/textures_both.h"
#include "tests/harness.h"
#include "tests/textures_bmp.h"
#include "textures/decoder.h"
#include "textures/texture.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Decodes the same BMP file twice, once with the web build's decoder and once with the desktop's,
// and compares the outcomes. Each decode yields a reason for refusal, the report figures and the
// texture, and an empty reason means success. Most tests write a generated file into a per-test
// temporary folder and pass its path to the shared comparison, while refusals are checked by
// comparing the reasons themselves. The last test takes in-memory files instead and lets the
// fuzzing helper run both decoders.
struct DECODED {
    std::string why; // empty once decoded
    TEX_FIGURES figures;
    TTEXTURE tex;
};

// The file at path decoded by the web build's decoder, or by SDL's as on the desktop.
std::unique_ptr<DECODED> DECODE(const std::string& path, bool web) {
    auto d = std::make_unique<DECODED>();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        d->why = "cannot open " + path;
        return d;
    }
    const char* why = web ? TEX_READOWN(fd, d->tex, d->figures) : TEX_READ(fd, d->tex, d->figures);
    // A null result is success and leaves why empty; it must be tested first, since a std::string
    // cannot be assigned from null.
    if (why != nullptr) d->why = why;
    return d;
}

// Returns void because the ASSERT macros need it. A failed one leaves only this helper, so a
// caller's loop goes on to its next file.
void EXPECT_SAMEDECODING(const std::string& path) {
    const auto sdl = DECODE(path, false);
    const auto web = DECODE(path, true);
    ASSERT_EQ(sdl->why, "");
    ASSERT_EQ(web->why, "");
    EXPECT_EQ(web->figures.PITCH, sdl->figures.PITCH);
    EXPECT_EQ(web->figures.BPP, sdl->figures.BPP);
    EXPECT_EQ(web->figures.W, sdl->figures.W);
    ASSERT_EQ(web->tex.W, sdl->tex.W);
    ASSERT_EQ(web->tex.H, sdl->tex.H);
    // Compares the whole TEX_SIZE square, not just W by H, so a stray write outside the used area
    // shows too. make_unique starts both results alike, so texels neither decoder touches agree.
    // Counting gives one failure per file instead of one per texel.
    int differ = 0;
    for (int x = 0; x < TEX_SIZE; ++x) {
        for (int y = 0; y < TEX_SIZE; ++y) differ += web->tex.PIX[x][y] != sdl->tex.PIX[x][y];
    }
    EXPECT_EQ(differ, 0) << "texels differ, e.g. (0, 0): " << std::hex << web->tex.PIX[0][0]
                         << " against " << sdl->tex.PIX[0][0];
}

class WebTextures : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = TEST_TEMPDIR("webtex");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }

    // The name is the same on each call, so a path has to be used before the next WRITE. EXPECT
    // stands here because ASSERT cannot be used in a function that returns a value.
    std::string WRITE(const BMP_FIXTURE& s) {
        const std::string path = (dir / "t.bmp").string();
        EXPECT_TRUE(BMP_WRITE(path.c_str(), s));
        return path;
    }

    fs::path dir;
};

} // namespace

TEST_F(WebTextures, DecodeEveryDepthAsSdlDoes) {
    struct CASE {
        const char* what;
        BMP_FIXTURE fixture;
    };
    // BMP rows are padded to a multiple of 4 bytes, which the odd widths bring into play: 5 pixels
    // of 24 bits take 15 bytes and 1 of padding.
    const CASE cases[] = {
        {"1 bit", {.W = 5, .H = 7, .BITS = 1}},
        {"4 bits", {.W = 5, .H = 7, .BITS = 4}},
        {"8 bits", {.W = 5, .H = 7, .BITS = 8}},
        {"8 bits, wide and flat", {.W = 200, .H = 2, .BITS = 8}},
        {"8 bits, run-length", {.W = 20, .H = 9, .BITS = 8, .RLE8 = true}},
        {"16 bits, 5-5-5", {.W = 5, .H = 7, .BITS = 16}},
        {"16 bits, 5-6-5 bit fields", {.W = 5, .H = 7, .BITS = 16, .BITFIELDS = true}},
        {"16 bits, cropped", {.W = 131, .H = 5, .BITS = 16}},
        {"24 bits", {.W = 5, .H = 7, .BITS = 24}},
        {"24 bits, top-down", {.W = 3, .H = 3, .BITS = 24, .TOPDOWN = true}},
        {"24 bits, cropped both ways", {.W = 130, .H = 131, .BITS = 24}},
        {"24 bits, 1 x 1", {.W = 1, .H = 1, .BITS = 24}},
        {"32 bits", {.W = 5, .H = 7, .BITS = 32}},
        {"32 bits, bit fields", {.W = 5, .H = 7, .BITS = 32, .BITFIELDS = true}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_SAMEDECODING(WRITE(c.fixture));
    }
}

TEST_F(WebTextures, DecodeTheCommittedTexturesAsSdlDoes) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string path = TEST_SOURCEDIR() + "/sprites/w" + letter + ".bmp";
        SCOPED_TRACE(path);
        EXPECT_SAMEDECODING(path);
    }
}

TEST_F(WebTextures, RefuseWhatTheHeaderCheckRefuses) {
    const BMP_FIXTURE refused[] = {
        {.W = 60000, .H = 60000, .BITS = 24, .HEADERONLY = true},
        {.W = 64, .H = 64, .BITS = 24, .HEADERONLY = true},
    };
    for (const BMP_FIXTURE& s : refused) {
        const std::string path = WRITE(s);
        const auto sdl = DECODE(path, false);
        // Without this check, two successful decodes would pass the next line with two empty
        // reasons.
        EXPECT_NE(sdl->why, "");
        EXPECT_EQ(DECODE(path, true)->why, sdl->why);
    }
}

// Files of 2 GiB and more, made sparse: a valid file padded to 2 and to 4 GiB, or with its
// pixel data 3 GiB in, decodes on both builds as it does unpadded, and 2 GiB of zeros is
// refused by both as what it is.
TEST_F(WebTextures, FilesOfTwoGibibytesAndMoreGetTheirTrueOutcome) {
    const std::string path = WRITE({.W = 8, .H = 8, .BITS = 24});
    const auto unpadded = DECODE(path, false);
    ASSERT_EQ(unpadded->why, "");
    // These sizes break 32-bit arithmetic: 2 GiB is one more than a signed int holds, 4 GiB wraps
    // to 0, and 4 GiB + 70 wraps to 70, less than the 54 + 8 * 24 = 246 bytes the file really
    // needs.
    for (const int64_t size : {int64_t{2} << 30, int64_t{4} << 30, (int64_t{4} << 30) + 70}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(truncate(path.c_str(), size), 0);
        EXPECT_SAMEDECODING(path);
        // Ties the result to the unpadded file, as two decoders wrong in the same way would still
        // agree with each other.
        EXPECT_EQ(DECODE(path, true)->tex.PIX[3][5], unpadded->tex.PIX[3][5]);
    }
    // Pixel data 3 GiB into the file, beyond SDL 1.2's 32-bit positions: decoded all the same.
    std::vector<uint8_t> far = BMP_FILE({.W = 8, .H = 8, .BITS = 24});
    // The headers take 14 + 40 = 54 bytes and 24-bit files have no palette here, so the pixels
    // start at 54. They are copied out before the resize drops them.
    const std::vector<uint8_t> pixels(far.begin() + 54, far.end());
    // Byte 10 holds the offset of the pixel data. 3 GiB fits its 32 bits only when read as
    // unsigned.
    far = BMP_PATCH32(far, 10, 3u << 30);
    far.resize(54);
    const std::string farPath = (dir / "far.bmp").string();
    ASSERT_TRUE(BMP_SAVE(farPath.c_str(), far));
    const int fd = open(farPath.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(pwrite(fd, pixels.data(), pixels.size(), off_t{3} << 30),
              static_cast<ssize_t>(pixels.size()));
    close(fd);
    EXPECT_SAMEDECODING(farPath);
    EXPECT_EQ(DECODE(farPath, false)->tex.PIX[3][5], unpadded->tex.PIX[3][5]);
    const std::string zeros = (dir / "zeros.bmp").string();
    ASSERT_TRUE(BMP_SAVE(zeros.c_str(), {0}));
    ASSERT_EQ(truncate(zeros.c_str(), int64_t{2} << 30), 0);
    EXPECT_EQ(DECODE(zeros, false)->why, "not a BMP file");
    EXPECT_EQ(DECODE(zeros, true)->why, "not a BMP file");
}

TEST(WebTexturesKinds, EveryKindDecodesAsOnTheDesktopOrIsRefusedInWords) {
    for (const BMP_KIND& k : BMP_KINDS()) {
        SCOPED_TRACE(k.NAME);
        const FUZZ_OUTCOME o = FUZZ_BOTH(k.FILE.data(), k.FILE.size());
        EXPECT_EQ(o.DIFFER, "");
        EXPECT_EQ(o.DESKTOP.empty(), k.DECODES) << o.DESKTOP;
        // A kind without a fixed reason is checked only for being refused or decoded as expected,
        // and for both builds agreeing.
        if (!k.WHY.empty()) {
            EXPECT_EQ(o.DESKTOP, k.WHY);
            EXPECT_EQ(o.WEB, k.WHY);
        }
    }
}
