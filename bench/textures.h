// The benchmarks' textures: synthetic 128 x 128 bricks, one per letter, the same on the
// desktop and on the web, so that their frames read the same texels.
#pragma once

#include "textures/bank.h"
#include "textures/texture.h"

#include <cstdint>

// A 128 x 128 brick texture in the letter's own colours, with per-texel noise, so that
// every texel read matters and neighbouring columns differ.
inline TTEXTURE BENCH_TEXTURE(int letter) {
    TTEXTURE t{};
    t.W = TEX_SIZE;
    t.H = TEX_SIZE;
    const uint32_t base = 0x402010u + static_cast<uint32_t>(letter) * 0x050709u;
    for (int x = 0; x < TEX_SIZE; ++x) {
        for (int y = 0; y < TEX_SIZE; ++y) {
            uint32_t h = static_cast<uint32_t>(x) * 73856093u ^
                         static_cast<uint32_t>(y) * 19349663u ^
                         static_cast<uint32_t>(letter) * 83492791u;
            h ^= h >> 13;
            const bool mortar = y % 16 == 0 || (x + (y / 16 % 2) * 16) % 32 == 0;
            const uint32_t noise = (h & 0x1F) * 0x010101u;
            t.PIX[x][y] = mortar ? 0x808080u + noise : (base + noise) & 0xFFFFFFu;
        }
    }
    return t;
}

// Puts the synthetic textures, and their dark copies, into the bank in place of any loaded.
inline void BENCH_FILLBANK() {
    for (int letter = 0; letter < SPR_LETTERS; ++letter) {
        SPR_WT[0][letter] = BENCH_TEXTURE(letter);
        DARKWALL(SPR_WT[0][letter], SPR_WT[1][letter]);
    }
}
