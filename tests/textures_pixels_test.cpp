// Tests of the pixel-level texture helpers: the darkening of a texture and the raw pixel
// read for surfaces of 1 to 4 bytes per pixel.
#include "textures/bank.h"
#include "textures/texture_sdl.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr uint32_t OUTSIDE = 0xFFFFFFFF;

struct DARK_CASE {
    uint32_t in;
    uint32_t out;
};

constexpr DARK_CASE DARK_CASES[] = {
    {0x00FF8040, 0x007F4020},
    {0xFFFFFFFF, 0x007F7F7F},
    {0x00010101, 0x00000000},
    {0x00FFFFFF, 0x007F7F7F},
};

} // namespace

TEST(Darkwall, HalvesEachChannelInsideTheUsedAreaOnly) {
    struct SHAPE {
        uint8_t w;
        uint8_t h;
    };
    for (SHAPE shape : {SHAPE{4, 3}, SHAPE{1, 1}}) {
        SCOPED_TRACE(std::to_string(shape.w) + " x " + std::to_string(shape.h));
        auto t = std::make_unique<TTEXTURE>();
        t->W = shape.w;
        t->H = shape.h;
        for (int x = 0; x < TEX_SIZE; ++x) {
            for (int y = 0; y < TEX_SIZE; ++y) {
                bool inside = x < shape.w && y < shape.h;
                t->PIX[x][y] = inside ? DARK_CASES[(x + y) % 4].in : OUTSIDE;
            }
        }
        auto d = std::make_unique<TTEXTURE>();
        DARKWALL(*t, *d);
        EXPECT_EQ(d->W, shape.w);
        EXPECT_EQ(d->H, shape.h);
        for (int x = 0; x < TEX_SIZE; ++x) {
            for (int y = 0; y < TEX_SIZE; ++y) {
                bool inside = x < shape.w && y < shape.h;
                uint32_t want = inside ? DARK_CASES[(x + y) % 4].out : OUTSIDE;
                ASSERT_EQ(d->PIX[x][y], want) << "at " << x << ", " << y;
            }
        }
    }
}

// Every byte of the pixel memory gets its own value, so a wrong row stride, byte order or
// width shows as a wrong result.
TEST(SdlGetpixel, ReadsTheRawValueForOneToFourBytesPerPixel) {
    for (int bpp = 1; bpp <= 4; ++bpp) {
        SCOPED_TRACE("bytes per pixel " + std::to_string(bpp));
        const uint32_t r = bpp == 1 ? 0 : bpp == 2 ? 0xF800 : 0xFF0000;
        const uint32_t g = bpp == 1 ? 0 : bpp == 2 ? 0x07E0 : 0x00FF00;
        const uint32_t b = bpp == 1 ? 0 : bpp == 2 ? 0x001F : 0x0000FF;
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 5, 3, bpp * 8, r, g, b, 0);
        ASSERT_NE(s, nullptr) << SDL_GetError();
        ASSERT_EQ(s->format->BytesPerPixel, bpp);
        if (bpp == 1) {
            // A palette index is returned as it is, never looked up.
            SDL_Color grey[256];
            for (int i = 0; i < 256; ++i) grey[i] = SDL_Color{255, 255, 255, 0};
            SDL_SetColors(s, grey, 0, 256);
        }
        auto* bytes = static_cast<uint8_t*>(s->pixels);
        for (int i = 0; i < s->pitch * s->h; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
        for (uint16_t y = 0; y < 3; ++y) {
            for (uint16_t x = 0; x < 5; ++x) {
                const uint8_t* p = bytes + y * s->pitch + x * bpp;
                uint32_t want = 0;
                for (int k = bpp - 1; k >= 0; --k) want = want * 256 + p[k];
                EXPECT_EQ(SDL_GETPIXEL(s, x, y), want) << "at " << x << ", " << y;
            }
        }
        SDL_FreeSurface(s);
    }
}
