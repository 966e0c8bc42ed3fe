// AVX2 tiles: sixteen adjacent columns eight to a register, two registers side by side,
// one whole 64-byte line of a row per row. Built only for x86-64; run only with AVX2.
#include "render/tiles.h"

#ifndef NDEBUG
uint64_t COL_AVX2ROWS[COL_AVX2PATHS];
#endif

#if defined(__x86_64__)

#include "world/map.h"

#include <algorithm>
#include <cassert>
#include <immintrin.h>

namespace {

// The texture rows of eight columns at texPos, clamped to the rows below: the AVX2 form
// of COL_TEXROW (texPos is never negative, so only the upper clamp can act).
[[gnu::always_inline]] inline __attribute__((target("avx2"))) __m256i COL_ROWS8(__m256 texPos,
                                                                                __m256 below) {
    return _mm256_cvttps_epi32(_mm256_min_ps(texPos, below));
}

// The texels at bank offsets at, one 4-byte load each: a gather costs more here than the
// eight loads and the shuffles that put them together.
[[gnu::always_inline]] inline __attribute__((target("avx2"))) __m256i COL_TEXELS8(__m256i at) {
    uint64_t i[4];
    COL_OFFSETPAIRS(at, i);
    const auto load = [](uint64_t offset) {
        return _mm_cvtsi32_si128(*reinterpret_cast<const int*>(COL_BANKAT(offset)));
    };
    const auto two = [&](uint64_t pair) {
        return _mm_unpacklo_epi32(load(pair & 0xFFFFFFFF), load(pair >> 32));
    };
    const __m128i low = _mm_unpacklo_epi64(two(i[0]), two(i[1]));
    const __m128i high = _mm_unpacklo_epi64(two(i[2]), two(i[3]));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// The texel pairs of sixteen columns at once, with AVX2: eight columns to a register, two
// registers side by side, one whole cache line of a row per row. The same pairs, the same
// comparisons and the same additions as the portable tiles' texel pairs (COL_PAIRROWS says
// why they are exact).
struct COL_PAIR8 {
    __m256i first, change;
    __m256 next;
};

[[gnu::always_inline]] inline __attribute__((target("avx2"))) COL_PAIR8
COL_PAIRS8(__m256 texPos, __m256 below, __m256i column) {
    const __m256i row = COL_ROWS8(texPos, below);
    const __m256i at = _mm256_add_epi32(row, column);
    uint64_t i[4];
    COL_OFFSETPAIRS(at, i);
    const auto load = [](uint64_t offset) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(COL_BANKAT(offset)));
    };
    const auto two = [&](uint64_t pair) {
        return _mm_unpacklo_epi64(load(pair & 0xFFFFFFFF), load(pair >> 32));
    };
    // Columns 0, 1, 4, 5 and 2, 3, 6, 7, each as (first, second): then one shuffle per
    // half picks the first texels in column order, one the second.
    const __m256 x = _mm256_castsi256_ps(
        _mm256_inserti128_si256(_mm256_castsi128_si256(two(i[0])), two(i[2]), 1));
    const __m256 y = _mm256_castsi256_ps(
        _mm256_inserti128_si256(_mm256_castsi128_si256(two(i[1])), two(i[3]), 1));
    const __m256i first = _mm256_castps_si256(_mm256_shuffle_ps(x, y, 0x88));
    const __m256i second = _mm256_castps_si256(_mm256_shuffle_ps(x, y, 0xDD));
    return COL_PAIR8{first, _mm256_xor_si256(first, second),
                     _mm256_add_ps(_mm256_cvtepi32_ps(row), _mm256_set1_ps(1.0f))};
}

[[maybe_unused]] __attribute__((target("avx2"))) bool COL_INPAIR8(__m256 texPos, __m256 last,
                                                                  __m256 next) {
    float t[8], l[8], n[8];
    _mm256_storeu_ps(t, texPos);
    _mm256_storeu_ps(l, last);
    _mm256_storeu_ps(n, next);
    for (int k = 0; k < 8; ++k) {
        const int32_t row = COL_TEXROW(t[k], static_cast<int32_t>(l[k]) + 1);
        const auto second = static_cast<int32_t>(n[k]);
        if (row != second && row != second - 1) return false;
    }
    return true;
}

// The sixteen columns of a tile, eight to a register: loaded once per tile, texPos written
// back at its end. below (the last but one row) serves the texel pairs, which only run
// where every column is textured with two rows or more; last is the row a texel load
// clamps to, and the void block's lanes, never wall, read the bank's first texel.
struct COL_OCTS {
    static constexpr int N = 2;
    __m256 texPos[N], step[N], below[N], last[N];
    __m256i column[N], ceilEnd[N], wallEnd[N];
};

__attribute__((target("avx2"))) void COL_LOADOCTS(const COL_SPAN* span, COL_OCTS& q) {
    for (int o = 0; o < COL_OCTS::N; ++o) {
        alignas(32) float t[8], st[8];
        alignas(32) int32_t h[8], c[8], ce[8], we[8];
        for (int k = 0; k < 8; ++k) {
            const COL_SPAN& lane = span[8 * o + k];
            t[k] = lane.texPos;
            st[k] = lane.step;
            h[k] = lane.H;
            c[k] = lane.texel != nullptr ? COL_BANKOFFSET(lane.texel) : 0;
            ce[k] = lane.ceilEnd;
            we[k] = lane.wallEnd;
        }
        q.texPos[o] = _mm256_load_ps(t);
        q.step[o] = _mm256_load_ps(st);
        const __m256i H = _mm256_load_si256(reinterpret_cast<const __m256i*>(h));
        q.below[o] = _mm256_cvtepi32_ps(_mm256_sub_epi32(H, _mm256_set1_epi32(2)));
        q.last[o] = _mm256_cvtepi32_ps(
            _mm256_max_epi32(_mm256_sub_epi32(H, _mm256_set1_epi32(1)), _mm256_setzero_si256()));
        q.column[o] = _mm256_load_si256(reinterpret_cast<const __m256i*>(c));
        q.ceilEnd[o] = _mm256_load_si256(reinterpret_cast<const __m256i*>(ce));
        q.wallEnd[o] = _mm256_load_si256(reinterpret_cast<const __m256i*>(we));
    }
}

__attribute__((target("avx2"))) void COL_STOREOCTS(const COL_OCTS& q, COL_SPAN* span) {
    for (int o = 0; o < COL_OCTS::N; ++o) {
        alignas(32) float t[8];
        _mm256_store_ps(t, q.texPos[o]);
        for (int k = 0; k < 8; ++k) span[8 * o + k].texPos = t[k];
    }
}

// Which rows of a tile a pass draws: rows of wall in all sixteen columns, or a band
// where some columns are still ceiling (COL_CEILBAND) or already floor (COL_FLOORBAND).
// In a band, a lane is wall from its ceilEnd on, or before its wallEnd; the others take
// the flat colour and add +0 to texPos, which leaves it as it is.
enum COL_RUNS { COL_ALLWALL, COL_CEILBAND, COL_FLOORBAND };

// Counts rows [from, to) of runs as drawn through texel pairs (pairs) or texel loads, in
// debug builds.
[[gnu::always_inline]] inline void COL_COUNTROWS([[maybe_unused]] COL_RUNS runs,
                                                 [[maybe_unused]] bool pairs,
                                                 [[maybe_unused]] int from,
                                                 [[maybe_unused]] int to) {
#ifndef NDEBUG
    constexpr COL_AVX2PATH path[2][3] = {{COL_TEXELSWALL, COL_TEXELSCEIL, COL_TEXELSFLOOR},
                                         {COL_PAIRSWALL, COL_PAIRSCEIL, COL_PAIRSFLOOR}};
    if (to > from) COL_AVX2ROWS[path[pairs][runs]] += static_cast<uint64_t>(to - from);
#endif
}

template <COL_RUNS RUNS>
[[gnu::always_inline]] inline __attribute__((target("avx2"))) __m256i
COL_INWALL(const COL_OCTS& q, int o, __m256i row) {
    if constexpr (RUNS == COL_CEILBAND) {
        return _mm256_cmpgt_epi32(_mm256_add_epi32(row, _mm256_set1_epi32(1)), q.ceilEnd[o]);
    } else {
        return _mm256_cmpgt_epi32(q.wallEnd[o], row);
    }
}

// Rows [from, to) of the tile at c0 through texel pairs, in blocks of rows.
template <COL_RUNS RUNS>
__attribute__((target("avx2"))) void COL_WALLPAIRS16(SYS_ROWS s, int c0, int from, int to,
                                                     COL_OCTS& q, int rows) {
    COL_COUNTROWS(RUNS, true, from, to);
    const __m256i flat =
        _mm256_set1_epi32(static_cast<int>(RUNS == COL_CEILBAND ? MAP_CC : MAP_FC));
    uint32_t* out = &s.pixels[from * s.stride + c0];
    for (int r = from; r < to;) {
        COL_PAIR8 pair[COL_OCTS::N];
#pragma GCC unroll 2
        for (int o = 0; o < COL_OCTS::N; ++o) {
            pair[o] = COL_PAIRS8(q.texPos[o], q.below[o], q.column[o]);
        }
        for (const int end = std::min(to, r + rows); r < end; ++r, out += s.stride) {
            const __m256i row = _mm256_set1_epi32(r);
#pragma GCC unroll 2
            for (int o = 0; o < COL_OCTS::N; ++o) {
                assert(COL_INPAIR8(q.texPos[o], q.last[o], pair[o].next));
                const __m256i reached =
                    _mm256_castps_si256(_mm256_cmp_ps(q.texPos[o], pair[o].next, _CMP_GE_OQ));
                __m256i pixel =
                    _mm256_xor_si256(pair[o].first, _mm256_and_si256(pair[o].change, reached));
                if constexpr (RUNS == COL_ALLWALL) {
                    q.texPos[o] = _mm256_add_ps(q.texPos[o], q.step[o]);
                } else {
                    const __m256i wall = COL_INWALL<RUNS>(q, o, row);
                    pixel = _mm256_blendv_epi8(flat, pixel, wall);
                    q.texPos[o] = _mm256_add_ps(
                        q.texPos[o], _mm256_and_ps(q.step[o], _mm256_castsi256_ps(wall)));
                }
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * o), pixel);
            }
        }
    }
}

// Rows [from, to) of the tile at c0 row by row, a texel load per pixel: the sixteen texels
// of a row put together in two registers and stored as one 64-byte line, not sixteen
// 4-byte stores.
template <COL_RUNS RUNS>
__attribute__((target("avx2"))) void COL_WALLROWS16(SYS_ROWS s, int c0, int from, int to,
                                                    COL_OCTS& q) {
    COL_COUNTROWS(RUNS, false, from, to);
    const __m256i flat =
        _mm256_set1_epi32(static_cast<int>(RUNS == COL_CEILBAND ? MAP_CC : MAP_FC));
    uint32_t* out = &s.pixels[from * s.stride + c0];
    for (int r = from; r < to; ++r, out += s.stride) {
        const __m256i row = _mm256_set1_epi32(r);
#pragma GCC unroll 2
        for (int o = 0; o < COL_OCTS::N; ++o) {
            __m256i pixel =
                COL_TEXELS8(_mm256_add_epi32(COL_ROWS8(q.texPos[o], q.last[o]), q.column[o]));
            if constexpr (RUNS == COL_ALLWALL) {
                q.texPos[o] = _mm256_add_ps(q.texPos[o], q.step[o]);
            } else {
                const __m256i wall = COL_INWALL<RUNS>(q, o, row);
                pixel = _mm256_blendv_epi8(flat, pixel, wall);
                q.texPos[o] =
                    _mm256_add_ps(q.texPos[o], _mm256_and_ps(q.step[o], _mm256_castsi256_ps(wall)));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * o), pixel);
        }
    }
}

// Sixteen adjacent columns with AVX2, rows [ceilFrom, floorTo). Every column's ceiling
// ends by row 151 and its wall goes past it, so the sixteen are, from the top: a band
// from ceilFrom where some have reached their wall, rows of wall in all sixteen, a band
// where some have reached their floor, up to floorTo. Texel pairs where the walls are
// magnified enough (they pay from blocks of two rows on), else a texel load per pixel, each
// row's sixteen stored as one line. The texture rows are not prefetched here: with
// whole-line stores, the prefetches' own instructions cost more than they save.
__attribute__((target("avx2"))) void COL_TILE16(SYS_ROWS s, int c0, COL_SPAN* span,
                                                const COL_BOUNDS& b) {
    assert(b.maxCeil <= COL_HORIZON + 1 && b.minWall >= COL_HORIZON + 1);
    const int ceilFrom = b.minCeil, floorTo = b.maxWall;
    const int rows = COL_PAIRROWS(b);
    COL_OCTS q;
    COL_LOADOCTS(span, q);
    if (rows >= 2) {
        COL_WALLPAIRS16<COL_CEILBAND>(s, c0, ceilFrom, b.maxCeil, q, rows);
        COL_WALLPAIRS16<COL_ALLWALL>(s, c0, b.maxCeil, b.minWall, q, rows);
        COL_WALLPAIRS16<COL_FLOORBAND>(s, c0, b.minWall, floorTo, q, rows);
    } else {
        COL_WALLROWS16<COL_CEILBAND>(s, c0, ceilFrom, b.maxCeil, q);
        COL_WALLROWS16<COL_ALLWALL>(s, c0, b.maxCeil, b.minWall, q);
        COL_WALLROWS16<COL_FLOORBAND>(s, c0, b.minWall, floorTo, q);
    }
    COL_STOREOCTS(q, span);
}

} // namespace

void COL_TILE_AVX2(SYS_ROWS s, int c0, COL_SPAN* span, const COL_BOUNDS* b, int count) {
    SIMD_RAN(COL_TILERUNS, SIMD_AVX2);
    for (int t = 0; t < count; ++t) COL_TILE16(s, c0 + 16 * t, span + 16 * t, b[t]);
}

#endif
