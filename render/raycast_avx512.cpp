// AVX-512 ray march: the AVX2 march's steps for sixteen rays to a register, the rays aimed
// and landed eight at a time as the AVX2 march does it. Built only for x86-64.
#include "render/raycast.h"

#if defined(__x86_64__)

#include "render/avx512.h"
#include "world/camera.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <immintrin.h>

namespace {

// Sixteen rays in flight: two groups of eight (RC_EIGHT) side by side, the low one in
// lanes 0 ... 7. What the untested steps change (the side distances and the cell index)
// and read (the ray lengths and cell steps); the lanes' quadrants and their ends stay in
// the groups of eight.
struct RC_HEX {
    __m512 sideDistX, sideDistY, stepLenX, stepLenY;
    __m512i cell, cellStepX, cellStepY;
};

COL_AVX512 inline __m512 RC_JOIN(__m256 low, __m256 high) {
    return _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(low)),
                                               _mm256_castps_pd(high), 1));
}

COL_AVX512 inline __m512i RC_JOIN(__m256i low, __m256i high) {
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

COL_AVX512 inline RC_HEX RC_HEXOF(const RC_EIGHT& a, const RC_EIGHT& b) {
    return RC_HEX{RC_JOIN(a.sideDistX, b.sideDistX), RC_JOIN(a.sideDistY, b.sideDistY),
                  RC_JOIN(a.stepLenX, b.stepLenX),   RC_JOIN(a.stepLenY, b.stepLenY),
                  RC_JOIN(a.cell, b.cell),           RC_JOIN(a.cellStepX, b.cellStepX),
                  RC_JOIN(a.cellStepY, b.cellStepY)};
}

// One untested step of sixteen rays, as the AVX2 step: a lane goes in x where sideDistX <
// sideDistY, which is where their difference is negative (it is zero only where they are
// equal), so the choice is that difference's sign spread over the lane, no mask register
// in the chain of a step. Returns the x mask.
[[gnu::always_inline]] inline COL_AVX512 __m512i RC_STEP16(RC_HEX& h) {
    const __m512i inX =
        _mm512_srai_epi32(_mm512_castps_si512(_mm512_sub_ps(h.sideDistX, h.sideDistY)), 31);
    h.sideDistX = _mm512_add_ps(
        h.sideDistX, _mm512_castsi512_ps(_mm512_and_si512(_mm512_castps_si512(h.stepLenX), inX)));
    h.sideDistY = _mm512_add_ps(h.sideDistY, _mm512_castsi512_ps(_mm512_andnot_si512(
                                                 inX, _mm512_castps_si512(h.stepLenY))));
    // inX ? cellStepX : cellStepY, bit by bit.
    h.cell =
        _mm512_add_epi32(h.cell, _mm512_ternarylogic_epi32(inX, h.cellStepX, h.cellStepY, 0xCA));
    return inX;
}

// The clearance entries of four lanes' cells four, as four bytes in lane order.
[[gnu::always_inline]] inline COL_AVX512 uint32_t RC_ENTRIES4(__m128i four) {
    const auto pair0 = static_cast<uint64_t>(_mm_cvtsi128_si64(four));
    const auto pair1 = static_cast<uint64_t>(_mm_extract_epi64(four, 1));
    assert((pair0 & 0xFFFFFFFF) <= RC_CLEARPARK && (pair0 >> 32) <= RC_CLEARPARK);
    assert((pair1 & 0xFFFFFFFF) <= RC_CLEARPARK && (pair1 >> 32) <= RC_CLEARPARK);
    return uint32_t{RC_CLEAR[pair0 & 0xFFFFFFFF]} | uint32_t{RC_CLEAR[pair0 >> 32]} << 8 |
           uint32_t{RC_CLEAR[pair1 & 0xFFFFFFFF]} << 16 | uint32_t{RC_CLEAR[pair1 >> 32]} << 24;
}

// The clearance entries of the sixteen lanes' cells, as sixteen bytes in lane order: the
// cells taken out of the register two at a time, as a store of it and loads of its lanes
// would wait on the store.
[[gnu::always_inline]] inline COL_AVX512 __m128i RC_ENTRIES16(__m512i cell) {
    const uint64_t low = RC_ENTRIES4(_mm512_castsi512_si128(cell)) |
                         uint64_t{RC_ENTRIES4(_mm512_extracti32x4_epi32(cell, 1))} << 32;
    const uint64_t high = RC_ENTRIES4(_mm512_extracti32x4_epi32(cell, 2)) |
                          uint64_t{RC_ENTRIES4(_mm512_extracti32x4_epi32(cell, 3))} << 32;
    return _mm_set_epi64x(static_cast<int64_t>(high), static_cast<int64_t>(low));
}

// The smallest of the sixteen entries' low seven bits.
[[gnu::always_inline]] inline COL_AVX512 int RC_LEAST16(__m128i entries) {
    const __m128i low = _mm_and_si128(entries, _mm_set1_epi8(0x7F));
    const __m128i least = _mm_min_epu8(low, _mm_unpackhi_epi64(low, low));
    return _mm_cvtsi128_si32(_mm_minpos_epu16(_mm_cvtepu8_epi16(least))) & 0xFFFF;
}

// The tested step, as the AVX2 march's: the lanes that stand on a wall stop there, across
// the axis of that step (inX), into the ends of the groups of eight e[0] and e[1], and are
// parked. Returns the stopped
// lanes as bits.
[[gnu::always_inline]] inline COL_AVX512 unsigned RC_STOP16(RC_HEX& h, RC_EIGHT* e, __m512i inX,
                                                            __m128i entries) {
    const auto met = static_cast<__mmask16>(_mm_movemask_epi8(entries));
    if (met == 0) return 0;
    const __mmask16 onY = _mm512_kandn(_mm512_cmplt_epi32_mask(inX, _mm512_setzero_si512()), met);
    const __m512i side = _mm512_maskz_set1_epi32(onY, 1);
    const __m512i hitCell = _mm512_maskz_mov_epi32(met, h.cell);
    for (int g = 0; g < 2; ++g) {
        const __m256i sideOf =
            g == 0 ? _mm512_castsi512_si256(side) : _mm512_extracti64x4_epi64(side, 1);
        const __m256i hitOf =
            g == 0 ? _mm512_castsi512_si256(hitCell) : _mm512_extracti64x4_epi64(hitCell, 1);
        e[g].side = _mm256_or_si256(e[g].side, sideOf);
        e[g].hitCell = _mm256_or_si256(e[g].hitCell, hitOf);
    }
    h.cell = _mm512_mask_mov_epi32(h.cell, met, _mm512_set1_epi32(RC_CLEARPARK));
    h.stepLenX = _mm512_maskz_mov_ps(static_cast<__mmask16>(~met), h.stepLenX);
    h.stepLenY = _mm512_maskz_mov_ps(static_cast<__mmask16>(~met), h.stepLenY);
    h.cellStepX = _mm512_maskz_mov_epi32(static_cast<__mmask16>(~met), h.cellStepX);
    h.cellStepY = _mm512_maskz_mov_epi32(static_cast<__mmask16>(~met), h.cellStepY);
    return met;
}

// The march of G groups of sixteen rays (2 G groups of eight from e) side by side, as the
// AVX2 march does it: every lane takes the smallest clearance among their cells untested,
// then one tested step, until every lane has met its wall.
template <int G> COL_AVX512 void RC_MARCH16(RC_EIGHT* e) {
    RC_HEX h[G];
    unsigned going[G];
    int k = RC_SKIPMAX;
#pragma GCC unroll 2
    for (int g = 0; g < G; ++g) {
        h[g] = RC_HEXOF(e[2 * g], e[2 * g + 1]);
        going[g] = 0xFFFF;
        k = std::min(k, RC_LEAST16(RC_ENTRIES16(h[g].cell)));
    }
    for (;;) {
        for (int s = 0; s < k; ++s) {
#pragma GCC unroll 2
            for (int g = 0; g < G; ++g) RC_STEP16(h[g]);
        }
        unsigned any = 0;
        k = RC_SKIPMAX;
#pragma GCC unroll 2
        for (int g = 0; g < G; ++g) {
            const __m512i inX = RC_STEP16(h[g]);
            const __m128i entries = RC_ENTRIES16(h[g].cell);
            going[g] &= ~RC_STOP16(h[g], &e[2 * g], inX, entries);
            any |= going[g];
            // A lane that met its wall is now parked: its entry, which has RC_WALLBIT (the
            // top bit the blend reads), counts as the park's.
            k = std::min(k,
                         RC_LEAST16(_mm_blendv_epi8(entries, _mm_set1_epi8(RC_SKIPMAX), entries)));
        }
        if (any == 0) return;
    }
}

} // namespace

// The frame's 400 rays as 12 marches of two groups of sixteen side by side, so that their
// chains of additions overlap, and one of one group.
COL_AVX512 void RC_CASTALL_AVX512() {
    SIMD_RAN(RC_RUNS, SIMD_AVX512);
    RC_GRIDFLAGS();
    CAM_PLANE();
    const float* const cameraX = RC_CAMERAXS();
    RC_EIGHT eight[RC_COLUMNS / 8];
    for (int g = 0; g < RC_COLUMNS / 8; ++g) RC_AIM8(&cameraX[8 * g], eight[g]);
    constexpr int pairs = RC_COLUMNS / 32 * 4;
    static_assert(RC_COLUMNS - 8 * pairs == 16);
    for (int g = 0; g < pairs; g += 4) RC_MARCH16<2>(&eight[g]);
    RC_MARCH16<1>(&eight[pairs]);
    for (int g = 0; g < RC_COLUMNS / 8; ++g) RC_LAND8(eight[g], 8 * g);
}

#endif
