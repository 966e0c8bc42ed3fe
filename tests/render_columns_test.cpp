// Tests of the column drawing: whole frames drawn from chosen camera poses, with synthetic
// textures in the bank whose every texel names its shade, column and row.
#include "app/shell.h"
#include "render/columns.h"
#include "render/frame.h"
#include "render/raycast.h"
#include "tests/harness.h"
#include "textures/bank.h"
#include "world/camera.h"
#include "world/map.h"

#include <SDL.h>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <unordered_set>

namespace {

// Texel (x, y) of a synthetic texture: tag | x << 8 | y. Texels outside W x H carry the
// poison tag, so a read outside the used area shows in the picture.
constexpr uint32_t TAG_MASK = 0x00FF0000;
constexpr uint32_t TAG_SHADE[2] = {0x00100000, 0x00200000};
constexpr uint32_t TAG_POISON = 0x00300000;

uint32_t TEX_X(uint32_t texel) {
    return texel >> 8 & 0xFF;
}

uint32_t TEX_Y(uint32_t texel) {
    return texel & 0xFF;
}

TTEXTURE SYNTH(int shade, int w, int h) {
    TTEXTURE t;
    t.W = static_cast<uint8_t>(w);
    t.H = static_cast<uint8_t>(h);
    for (uint32_t x = 0; x < TEX_SIZE; ++x) {
        for (uint32_t y = 0; y < TEX_SIZE; ++y) {
            bool used = x < t.W && y < t.H;
            t.PIX[x][y] = (used ? TAG_SHADE[shade] : TAG_POISON) | x << 8 | y;
        }
    }
    return t;
}

uint32_t PIXEL(int r, int c) {
    const auto* row = static_cast<const uint8_t*>(SYS_SCREEN->pixels) + r * SYS_SCREEN->pitch;
    return reinterpret_cast<const uint32_t*>(row)[c];
}

void FRAME(float x, float y, uint16_t dir) {
    CAM_PLACE(x, y, dir);
    DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN));
}

// The viewer started in the repository root; the bank is put back after each test, so the
// start frame sees the loaded textures whatever ran before it in this process.
class Columns : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { TEST_START(TEST_SOURCEDIR()); }

    void SetUp() override {
        saved = std::make_unique<TTEXTURE[]>(2 * SPR_LETTERS);
        std::copy(&SPR_WT[0][0], &SPR_WT[0][0] + 2 * SPR_LETTERS, saved.get());
    }

    void TearDown() override {
        std::copy(saved.get(), saved.get() + 2 * SPR_LETTERS, &SPR_WT[0][0]);
    }

    // Every letter gets a synthetic w x h texture in both shades.
    static void FILL_BANK(int w, int h) {
        for (int letter = 0; letter < SPR_LETTERS; ++letter) {
            for (int shade = 0; shade < 2; ++shade) SPR_WT[shade][letter] = SYNTH(shade, w, h);
        }
    }

    std::unique_ptr<TTEXTURE[]> saved;
};

} // namespace

// Facing +x from x = 65 - d, every column meets the border at x = 65 across an x grid line
// at exactly perpDist d (the ray's x component is exactly 1 at heading 0).
TEST_F(Columns, DrawsCeilingWallAndFloorRowsForEachDistance) {
    FILL_BANK(TEX_SIZE, TEX_SIZE);
    struct CASE {
        float camX;
        int lineH, start, top, bottom;
        int16_t depth;
        int firstTexRow;
    };
    const CASE cases[] = {
        {64.0f, 300, 0, 0, 299, 100, 0},
        {63.0f, 150, 75, 75, 225, 200, 0},
        {63.5f, 200, 50, 50, 250, 150, 0},
        {64.5f, 600, -150, 0, 299, 50, 150 * TEX_SIZE / 601},
    };
    for (const CASE& k : cases) {
        SCOPED_TRACE("perpDist " + std::to_string(65.0f - k.camX));
        FRAME(k.camX, 30.3f, 0);
        const float step = static_cast<float>(TEX_SIZE) / static_cast<float>(k.lineH + 1);
        for (int c = 0; c < COL_WIDTH; ++c) {
            SCOPED_TRACE("column " + std::to_string(c));
            for (int r = 0; r <= COL_HEIGHT; ++r) ASSERT_EQ(ZBUFFER[c][r], k.depth);
            float texPos = k.start < 0 ? static_cast<float>(-k.start) * step : 0.0f;
            const uint32_t texX = TEX_X(PIXEL(k.top, c));
            for (int r = 0; r < COL_HEIGHT; ++r) {
                uint32_t p = PIXEL(r, c);
                if (r < k.top) {
                    ASSERT_EQ(p, MAP_CC) << "row " << r;
                } else if (r > k.bottom) {
                    ASSERT_EQ(p, MAP_FC) << "row " << r;
                } else {
                    ASSERT_EQ(p, TAG_SHADE[0] | texX << 8 | static_cast<uint32_t>(texPos))
                        << "row " << r;
                    texPos += step;
                }
            }
            if (c == 200) {
                EXPECT_EQ(TEX_X(PIXEL(k.top, c)), 38u); // trunc(128 * 0.3)
                EXPECT_EQ(TEX_Y(PIXEL(k.top, c)), static_cast<uint32_t>(k.firstTexRow));
            }
        }
    }
}

// Faces met across a y grid line use the dark shade; faces seen looking along -x or +y
// show the texture mirrored. The centre column strikes each face 0.3 across it.
TEST_F(Columns, DarkensYFacesAndMirrorsFacesSeenAlongMinusXOrPlusY) {
    struct CASE {
        const char* label;
        float x, y;
        uint16_t dir;
        int shade;
        uint32_t texX;
    };
    const CASE cases[] = {
        {"looking +x", 64.0f, 30.3f, 0, 0, 38},
        {"looking -x", 2.0f, 30.3f, 180, 0, 89},
        {"looking +y", 30.3f, 64.0f, 90, 1, 89},
        {"looking -y", 30.3f, 2.0f, 270, 1, 38},
    };
    FILL_BANK(TEX_SIZE, TEX_SIZE);
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.label);
        FRAME(k.x, k.y, k.dir);
        ASSERT_EQ(RC_RAYS.perpDist[200], 1.0f);
        for (int r = 0; r < COL_HEIGHT; ++r) {
            uint32_t p = PIXEL(r, 200);
            ASSERT_EQ(p & TAG_MASK, TAG_SHADE[k.shade]) << "row " << r;
            ASSERT_EQ(TEX_X(p), k.texX) << "row " << r;
        }
    }

    // A texture of width 1 (as a missing file leaves it): column 0 on every face.
    for (int letter = 0; letter < SPR_LETTERS; ++letter) {
        SPR_WT[0][letter] = SYNTH(0, 1, 1);
        SPR_WT[1][letter] = SYNTH(1, 1, 1);
    }
    for (const CASE& k : cases) {
        SCOPED_TRACE(std::string("width 1, ") + k.label);
        FRAME(k.x, k.y, k.dir);
        for (int c = 0; c < COL_WIDTH; ++c) {
            for (int r = 0; r < COL_HEIGHT; ++r) {
                ASSERT_EQ(PIXEL(r, c), TAG_SHADE[k.shade]) << "row " << r << " column " << c;
            }
        }
    }
}

// Nearer than about 0.00916 the slice no longer fits 16 bits: every row shows the magnified
// middle of the texture, and nothing outside W x H is read.
TEST_F(Columns, DrawsTheMiddleOfTheTextureForACameraAtTheWall) {
    ASSERT_TRUE(MAP_BWALLS[MAP_CGRID[10][11]]);
    struct CASE {
        const char* label;
        float x, y;
        uint16_t dir;
        int shade;
    };
    const CASE cases[] = {
        {"at the border", 64.999f, 30.3f, 0, 0},
        {"inside a wall cell, facing the next", 10.5f, 11.0005f, 270, 1},
    };
    const int size = 100;
    FILL_BANK(size, size);
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.label);
        FRAME(k.x, k.y, k.dir);
        for (int c = 0; c < COL_WIDTH; ++c) {
            ASSERT_EQ(RC_RAYS.perpDist[c], 0.001f) << "column " << c;
            for (int r = 0; r <= COL_HEIGHT; ++r) ASSERT_EQ(ZBUFFER[c][r], 0);
            for (int r = 0; r < COL_HEIGHT; ++r) {
                uint32_t p = PIXEL(r, c);
                ASSERT_EQ(p & TAG_MASK, TAG_SHADE[k.shade]) << "row " << r << " column " << c;
                ASSERT_LT(TEX_X(p), static_cast<uint32_t>(size));
                ASSERT_GE(TEX_Y(p), size / 2u - 1) << "row " << r << " column " << c;
                ASSERT_LE(TEX_Y(p), size / 2u) << "row " << r << " column " << c;
            }
        }
    }
}

// The first frame of the viewer: the void block straight ahead at 1.5, every other pixel
// the ceiling, the floor or a texel of the loaded bank.
TEST_F(Columns, StartFrameShowsTheVoidBlockAndOnlyBankColours) {
    FRAME(1.5f, 1.5f, 0);
    for (int r = 0; r < COL_HEIGHT; ++r) {
        uint8_t red, green, blue;
        SDL_GetRGB(PIXEL(r, 200), SYS_SCREEN->format, &red, &green, &blue);
        uint8_t want = r <= COL_HORIZON ? 0 : 255;
        ASSERT_EQ(PIXEL(r, 200), r <= COL_HORIZON ? MAP_CC : MAP_FC) << "row " << r;
        ASSERT_TRUE(red == want && green == want && blue == want) << "row " << r;
    }
    for (int r = 0; r <= COL_HEIGHT; ++r) ASSERT_EQ(ZBUFFER[200][r], 150) << "row " << r;

    std::unordered_set<uint32_t> allowed = {MAP_CC, MAP_FC};
    for (int shade = 0; shade < 2; ++shade) {
        for (const TTEXTURE& t : SPR_WT[shade]) {
            for (int x = 0; x < t.W; ++x) {
                for (int y = 0; y < t.H; ++y) allowed.insert(t.PIX[x][y]);
            }
        }
    }
    for (int c = 0; c < COL_WIDTH; ++c) {
        for (int r = 0; r < COL_HEIGHT; ++r) {
            ASSERT_TRUE(allowed.count(PIXEL(r, c))) << "row " << r << " column " << c;
        }
    }
}
