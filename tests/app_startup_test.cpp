// Tests of the viewer's start-up from the repository root: the surface, the bank filled from
// sprites/, the map and the camera, then the first frame and a few more, pixel for pixel;
// the window scale fitted to the screen.
#include "app/events.h"
#include "app/shell.h"
#include "tests/harness.h"
#include "textures/bank.h"
#include "world/camera.h"
#include "world/map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// FNV-1a over the frame's 300 rows of 400 pixels, read through the surface's pitch.
uint64_t FINGERPRINT() {
    uint64_t h = 0xcbf29ce484222325u;
    for (int r = 0; r < SYS_HEIGHT; ++r) {
        const auto* row = static_cast<const uint8_t*>(SYS_SCREEN->pixels) + r * SYS_SCREEN->pitch;
        for (int i = 0; i < SYS_WIDTH * 4; ++i) h = (h ^ row[i]) * 0x100000001b3u;
    }
    return h;
}

// The test's own working directory: the start-up moves to the repository root.
const std::string TEST_DIR = std::filesystem::current_path().string();

// Writes the frame as a binary PPM in the test's working directory, for a look at a frame
// that differs; returns its path.
std::string KEEP_FRAME(const std::string& name) {
    const std::string path = TEST_DIR + "/" + name;
    return TEST_WRITEFRAME(path) ? path : "(not written)";
}

void EXPECT_FRAME(uint64_t expected, const std::string& name) {
    const uint64_t got = FINGERPRINT();
    if (got == expected) return;
    ADD_FAILURE() << "the " << name << " frame differs from the known one: fingerprint 0x"
                  << std::hex << got << ", expected 0x" << expected << "; the frame is in "
                  << KEEP_FRAME(name + ".ppm");
}

// A start-up that skips or misorders a step, loads the wrong files or lays the map out
// differently draws other pixels: the textures of sprites/ (pinned byte for byte by the
// sprites test) and the map fix every frame.
TEST(StartUp, FillsTheWorldFromSpritesAndDrawsTheKnownFrames) {
    TEST_START(TEST_SOURCEDIR());
    ASSERT_NE(SYS_SCREEN, nullptr);
    ASSERT_EQ(SYS_SCREEN->w, SYS_WIDTH);
    ASSERT_EQ(SYS_SCREEN->h, SYS_HEIGHT);
    ASSERT_EQ(SYS_SCREEN->format->BytesPerPixel, 4);
    ASSERT_NE(SYS_EVENT, nullptr);
    for (int letter = 0; letter < SPR_LETTERS; ++letter) {
        SCOPED_TRACE(std::string("letter ") + static_cast<char>('A' + letter));
        EXPECT_EQ(SPR_WT[0][letter].W, 128);
        EXPECT_EQ(SPR_WT[0][letter].H, 128);
        EXPECT_EQ(SPR_WT[1][letter].PIX[64][64], SPR_WT[0][letter].PIX[64][64] >> 1 & 0x7F7F7F);
    }
    EXPECT_EQ(CAM_X, 1.5f);
    EXPECT_EQ(CAM_Y, 1.5f);
    EXPECT_EQ(CAM_DIR, 0);

    // The viewer's first frame: no key held.
    std::memset(KEYPRESS, 0, sizeof KEYPRESS);
    DRAW_ALL();
    EXPECT_FRAME(0xc845065bcd9989a9u, "first");

    // Then from poses that show every distance band, both shades and mirrored faces.
    struct {
        float x, y;
        uint16_t dir;
        const char* name;
        uint64_t fingerprint;
    } const POSES[] = {
        {15.5f, 15.5f, 300, "enclosure", 0x70edd71001d8c4f3u},
        {11.2f, 13.7f, 200, "close-wall", 0x4879d77dc05d883cu},
        {25.0f, 14.0f, 180, "outside", 0x5b3fb33b71aa886bu},
        {2.2f, 1.8f, 330, "void-block", 0xc726a960268d54e2u},
    };
    for (const auto& p : POSES) {
        CAM_PLACE(p.x, p.y, p.dir);
        DRAW_ALL();
        EXPECT_FRAME(p.fingerprint, p.name);
    }
}

// The window scaling asked of the SDL 1.2 layer against the screen: left alone when its
// window fits (at the exact edge too) or is no larger than 400 x 300, lowered to the largest
// whole scale that fits otherwise (a scale that is not a number counts as too large), and
// refused when the screen's size is unknown.
TEST(StartUp, AWindowScaleThatDoesNotFitTheScreenIsLoweredOrRefused) {
    const std::string TOO_BIG = "SDL12COMPAT_WINDOW_SCALING=5 asks for a window of 2000 x 1500";
    struct {
        const char* asked;
        int screen_w, screen_h;
        int scale;
        std::string line;
    } const CASES[] = {
        {nullptr, 1024, 768, 0, ""},
        {"1", 0, 0, 0, ""},
        {"0.5", 100, 100, 0, ""},
        {"abc", 0, 0, 0, ""},
        {"2", 800, 600, 0, ""},
        {"2.5", 1024, 768, 0, ""},
        {"2", 799, 600, 1,
         "SDL12COMPAT_WINDOW_SCALING=2 asks for a window of 800 x 600, which does not fit the "
         "799 x 600 screen: shown unscaled instead"},
        {"5", 1024, 768, 2,
         TOO_BIG + ", which does not fit the 1024 x 768 screen: scaled by 2 instead"},
        {"5", 1600, 899, 2,
         TOO_BIG + ", which does not fit the 1600 x 899 screen: scaled by 2 instead"},
        {"3.5", 1920, 1000, 3,
         "SDL12COMPAT_WINDOW_SCALING=3.5 asks for a window of 1400 x 1050, which does not fit "
         "the 1920 x 1000 screen: scaled by 3 instead"},
        {"nan", 1024, 768, 2,
         "SDL12COMPAT_WINDOW_SCALING=nan asks for a window of nan x nan, which does not fit the "
         "1024 x 768 screen: scaled by 2 instead"},
        {"5", 0, 0, -1,
         TOO_BIG + ", but the screen's size cannot be learned to check that it fits: unset "
                   "SDL12COMPAT_WINDOW_SCALING, or set it to 1"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(std::string(c.asked != nullptr ? c.asked : "unset") + " on " +
                     std::to_string(c.screen_w) + " x " + std::to_string(c.screen_h));
        const SYS_SCALEFIT fit = SYS_FITSCALE(c.asked, c.screen_w, c.screen_h);
        EXPECT_EQ(fit.scale, c.scale);
        EXPECT_EQ(fit.line, c.line);
    }
}

} // namespace
