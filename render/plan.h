// Column planning: what one column of the frame shows, reduced to three runs of rows
// (ceiling, wall, floor) and the texture column and rows its wall runs over.
#pragma once

#include "render/screen.h"
#include "render/simd.h"

#include <cstdint>

constexpr int COL_WIDTH = SYS_WIDTH;
constexpr int COL_HEIGHT = SYS_HEIGHT;
constexpr int COL_HORIZON = 150;

// One column's plan: rows [0, ceilEnd) show the ceiling, [ceilEnd, wallEnd) the wall and
// [wallEnd, 300) the floor. texel is the texture column (nullptr for the void block) of H
// rows; texPos is the texture row of the next wall row and grows by step per wall row.
struct COL_SPAN {
    const uint32_t* texel;
    int32_t ceilEnd;
    int32_t wallEnd;
    int32_t H;
    float texPos;
    float step;
};

// Into span, the plan of a column whose ray met the cell character hit across a grid line
// of axis side (0: x, 1: y) at perpendicular distance perpDist, seen from (posX, posY).
// Written in place field by field: a plan returned by value is copied out with wider loads
// than the stores that made it, which stalls the frame's loop over its 400 columns.
void COL_PLAN(uint8_t hit, int side, float perpDist, float rayDirX, float rayDirY, float posX,
              float posY, COL_SPAN& span);

// The plans of the frame's columns, column 0 first, as the last COL_PLANFN made them.
extern COL_SPAN COL_SPANS[COL_WIDTH];

// A way of planning all the frame's columns: into span[c], for c from 0 to 399, what
// COL_PLAN gives for the ray of column c (the fields of index c in rays), seen from
// (posX, posY).
struct RC_RAYARRAYS;
using COL_PLANFN = void (*)(const RC_RAYARRAYS& rays, float posX, float posY, COL_SPAN* span);

// The columns planned one at a time through COL_PLAN.
void COL_PLANALL(const RC_RAYARRAYS& rays, float posX, float posY, COL_SPAN* span);

// The same plans with AVX2, eight columns at a time. Only where the processor has AVX2.
void COL_PLANALL_AVX2(const RC_RAYARRAYS& rays, float posX, float posY, COL_SPAN* span);

// The same plans with AVX-512, sixteen columns at a time. Only where the processor has
// AVX2, AVX-512F and AVX-512VL.
void COL_PLANALL_AVX512(const RC_RAYARRAYS& rays, float posX, float posY, COL_SPAN* span);

// The plans' calls by level, counted in debug builds.
extern SIMD_COUNTS COL_PLANRUNS;

// The texture row a wall row at texPos shows, in a texture of H rows.
//
// texPos starts at 0 or above and only grows, so only the last row can need the clamp.
// Where the slice's height lineH fits 16 bits (perpDist of 300 / 32767, about 0.00916,
// or more), the clamp never changes a pixel: a column draws at most lineH + 1 rows from
// the slice's top, so its last texPos is at most lineH * step = H - H / (lineH + 1),
// which is at least H / 32768 below H, while the roundings of the start and of up to 300
// additions stay below 302 half units in the last place of a number under H, about
// H / 55000. Nearer walls have no defined picture; the clamp keeps them inside the
// texture.
inline int32_t COL_TEXROW(float texPos, int32_t H) {
    const auto row = static_cast<int32_t>(texPos);
    return row < H - 1 ? row : H - 1;
}

#if defined(__x86_64__)
#include "textures/bank.h"

#include <cstddef>
#include <immintrin.h>

// For the vector plans (AVX2, AVX-512).
// Spans are stored whole, 32 bytes each: the texel pointer, then ceilEnd, wallEnd, H,
// texPos and step as four 8-byte pairs (the last with the record's padding).
static_assert(sizeof(COL_SPAN) == 32 && offsetof(COL_SPAN, texel) == 0 &&
              offsetof(COL_SPAN, ceilEnd) == 8 && offsetof(COL_SPAN, wallEnd) == 12 &&
              offsetof(COL_SPAN, H) == 16 && offsetof(COL_SPAN, texPos) == 20 &&
              offsetof(COL_SPAN, step) == 24);
// A texture's texels are 32-bit words from its fourth byte on, columns of TEX_SIZE.
static_assert(sizeof(TTEXTURE) % 4 == 0 && offsetof(TTEXTURE, PIX) == 4);
constexpr int COL_TEXWORDS = sizeof(TTEXTURE) / 4;

// The addresses of texture words in the bank as four 64-bit pointers, null where none is
// set.
[[gnu::always_inline]] inline __attribute__((target("avx2"))) __m256i COL_POINTERS(__m256i words,
                                                                                   __m256i none) {
    const auto bank = static_cast<long long>(reinterpret_cast<uintptr_t>(&SPR_WT));
    const __m256i at = _mm256_add_epi64(_mm256_set1_epi64x(bank), _mm256_slli_epi64(words, 2));
    return _mm256_andnot_si256(none, at);
}

// Stores the plans of eight columns into span[0 ... 7]: each field's eight values in lane
// order become eight records, two 4 x 4 transposes of 8-byte pairs.
[[gnu::always_inline]] inline __attribute__((target("avx2"))) void
COL_STORESPANS8(COL_SPAN* span, __m256i offset, __m256i isVoid, __m256i ceilEnd, __m256i wallEnd,
                __m256i H, __m256 texPos, __m256 step) {
    // Pairs in lanes (0, 1 | 4, 5) and (2, 3 | 6, 7).
    const __m256i zero = _mm256_setzero_si256();
    const __m256i p[2] = {
        COL_POINTERS(_mm256_unpacklo_epi32(offset, zero), _mm256_unpacklo_epi32(isVoid, isVoid)),
        COL_POINTERS(_mm256_unpackhi_epi32(offset, zero), _mm256_unpackhi_epi32(isVoid, isVoid))};
    const __m256i rows[2] = {_mm256_unpacklo_epi32(ceilEnd, wallEnd),
                             _mm256_unpackhi_epi32(ceilEnd, wallEnd)};
    const __m256i h = _mm256_castps_si256(texPos);
    const __m256i ht[2] = {_mm256_unpacklo_epi32(H, h), _mm256_unpackhi_epi32(H, h)};
    const __m256i s = _mm256_castps_si256(step);
    const __m256i st[2] = {_mm256_unpacklo_epi32(s, zero), _mm256_unpackhi_epi32(s, zero)};
    for (int g = 0; g < 2; ++g) {
        // Lane pairs of columns 2g, 2g + 1 | 2g + 4, 2g + 5.
        const __m256i a0 = _mm256_unpacklo_epi64(p[g], rows[g]);
        const __m256i a1 = _mm256_unpackhi_epi64(p[g], rows[g]);
        const __m256i b0 = _mm256_unpacklo_epi64(ht[g], st[g]);
        const __m256i b1 = _mm256_unpackhi_epi64(ht[g], st[g]);
        auto* out = reinterpret_cast<__m256i*>(span + 2 * g);
        _mm256_storeu_si256(out, _mm256_permute2x128_si256(a0, b0, 0x20));
        _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(a1, b1, 0x20));
        _mm256_storeu_si256(out + 4, _mm256_permute2x128_si256(a0, b0, 0x31));
        _mm256_storeu_si256(out + 5, _mm256_permute2x128_si256(a1, b1, 0x31));
    }
}
#endif
