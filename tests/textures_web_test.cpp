// Tests of the web build's texture decoder, run natively: for each file, stb_image's texture
// and report figures must be SDL's, and what SDL refuses must be refused for the same reason.
#include "tests/fuzz/textures_both.h"
#include "tests/harness.h"
#include "tests/textures_bmp.h"
#include "textures/texture_sdl.h"
#include "textures/texture_web.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One decoder's result for one file. It carries a whole TTEXTURE, so DECODE hands it back through
// a pointer instead of by value.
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
    const char* why = web ? TEX_READWEB(fd, d->tex, d->figures) : TEX_READ(fd, d->tex, d->figures);
    // Both readers report success as a null pointer, which must not be assigned to a std::string,
    // so why stays empty then.
    if (why != nullptr) d->why = why;
    return d;
}

void EXPECT_SAMEDECODING(const std::string& path) {
    const auto sdl = DECODE(path, false);
    const auto web = DECODE(path, true);
    // Both must have succeeded before anything is compared, or two empty results would match. A
    // failed ASSERT returns only from this helper, so a loop calling it still goes on to its next
    // file.
    ASSERT_EQ(sdl->why, "");
    ASSERT_EQ(web->why, "");
    EXPECT_EQ(web->figures.PITCH, sdl->figures.PITCH);
    EXPECT_EQ(web->figures.BPP, sdl->figures.BPP);
    EXPECT_EQ(web->figures.W, sdl->figures.W);
    ASSERT_EQ(web->tex.W, sdl->tex.W);
    ASSERT_EQ(web->tex.H, sdl->tex.H);
    // Counting gives one failure instead of one per texel. The loop covers the full TEX_SIZE
    // square, so the texels outside W x H must agree as well. The message prints texel (0, 0)
    // whether or not it is among those that differ.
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

    // Each call overwrites the same t.bmp, so the returned path must be decoded before the next
    // WRITE.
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
    // A width of 5 leaves rows that need padding to a multiple of 4 bytes: at 24 bits, 15 bytes
    // become 16. Sides of 130, 131 and 200 exceed the 128 texels a texture keeps, so those cases
    // are cropped.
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
    // A missing letter fails too, since DECODE then fills why.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string path = TEST_SOURCEDIR() + "/sprites/w" + letter + ".bmp";
        SCOPED_TRACE(path);
        EXPECT_SAMEDECODING(path);
    }
}

TEST_F(WebTextures, RefuseWhatTheHeaderCheckRefuses) {
    // The first is over the limit of 4096 pixels a side. The second has an acceptable size but
    // declares 64 rows of 192 bytes, 12288 in all, that are not there.
    const BMP_FIXTURE refused[] = {
        {.W = 60000, .H = 60000, .BITS = 24, .HEADERONLY = true},
        {.W = 64, .H = 64, .BITS = 24, .HEADERONLY = true},
    };
    for (const BMP_FIXTURE& s : refused) {
        const std::string path = WRITE(s);
        const auto sdl = DECODE(path, false);
        // Without this, two decoders that both accepted the file would compare equal as empty
        // strings.
        EXPECT_NE(sdl->why, "");
        EXPECT_EQ(DECODE(path, true)->why, sdl->why);
    }
}

namespace {

// A file of SIZE bytes whose first ones are HEAD and the rest zeros, read through a stdio
// stream without a buffer, counting the bytes read.
struct LONGFILE {
    std::vector<uint8_t> HEAD;
    int64_t SIZE = 0;
    int64_t POS = 0;
    // Seeking back does not lower this, so bytes read twice count twice.
    int64_t READ = 0;
};

// The stream keeps a pointer to file, which must outlive it. No close callback is set, so the
// counts can still be read after fclose.
std::FILE* OPENLONG(LONGFILE& file) {
    cookie_io_functions_t io{};
    io.read = [](void* c, char* buf, size_t len) -> ssize_t {
        auto& f = *static_cast<LONGFILE*>(c);
        // At or past the end this gives 0, which stdio takes as end of file; with SIZE 102, POS
        // 100 and len 8 it gives 2.
        const int64_t n = std::clamp<int64_t>(f.SIZE - f.POS, 0, static_cast<int64_t>(len));
        for (int64_t i = 0; i < n; ++i) {
            const auto at = static_cast<size_t>(f.POS + i);
            buf[i] = static_cast<char>(at < f.HEAD.size() ? f.HEAD[at] : 0);
        }
        f.POS += n;
        f.READ += n;
        return static_cast<ssize_t>(n);
    };
    io.seek = [](void* c, off64_t* offset, int whence) -> int {
        auto& f = *static_cast<LONGFILE*>(c);
        // The new position must also go back through offset, as fopencookie requires. An offset of
        // -2 from SEEK_END lands on SIZE - 2.
        f.POS = *offset + (whence == SEEK_CUR ? f.POS : whence == SEEK_END ? f.SIZE : 0);
        *offset = f.POS;
        return 0;
    };
    std::FILE* stream = fopencookie(&file, "rb", io);
    // With a buffer, stdio would read ahead and READ would count bytes the decoder never asked
    // for.
    if (stream != nullptr) setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

} // namespace

TEST(WebTexturesLong, ReadOnlyTheHeaderAndTheDataItDeclares) {
    // 4 x 4 pixels followed by 1.5 GiB of padding, at 24 bits (read by stb_image) and 2
    // (by our own decoder): the padding is never read.
    for (const int bits : {24, 2}) {
        SCOPED_TRACE(bits);
        LONGFILE file{.HEAD = BMP_FILE({.W = 4, .H = 4, .BITS = bits})};
        // 3 << 29 is 1610612736, too big for a 32-bit int, hence the int64_t.
        file.SIZE = int64_t{3} << 29;
        std::FILE* stream = OPENLONG(file);
        ASSERT_NE(stream, nullptr);
        auto t = std::make_unique<TTEXTURE>();
        TEX_FIGURES figures{};
        const char* why = TEX_DECODEWEB(stream, *t, figures);
        std::fclose(stream);
        EXPECT_EQ(why, nullptr) << why;
        EXPECT_EQ(t->W, 4);
        // Twice the real content leaves room for going back over the header, yet is tiny beside
        // the padding.
        EXPECT_LE(file.READ, 2 * static_cast<int64_t>(file.HEAD.size()));
    }
}

TEST(WebTexturesKinds, EveryKindDecodesAsOnTheDesktopOrIsRefusedInWords) {
    for (const BMP_KIND& k : BMP_KINDS()) {
        SCOPED_TRACE(k.NAME);
        const FUZZ_OUTCOME o = FUZZ_BOTH(k.FILE.data(), k.FILE.size());
        EXPECT_EQ(o.DIFFER, "");
        // An empty string means decoded, so it is compared with the flag saying whether this
        // decoder should accept the kind. The two flags are separate, so a kind may load on one
        // side only.
        EXPECT_EQ(o.DESKTOP.empty(), k.DESKTOP) << o.DESKTOP;
        EXPECT_EQ(o.WEB.empty(), k.WEB) << o.WEB;
    }
}
