// AVX2 tiles: sixteen adjacent columns eight to a register, two registers side by side,
// one whole 64-byte line of a row per row. Built only for x86-64; run only with AVX2.
#include "render/tiles.h"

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
    const __m128i lo = _mm256_castsi256_si128(at);
    const __m128i hi = _mm256_extracti128_si256(at, 1);
    const auto i0 = static_cast<uint64_t>(_mm_cvtsi128_si64(lo));
    const auto i1 = static_cast<uint64_t>(_mm_extract_epi64(lo, 1));
    const auto i2 = static_cast<uint64_t>(_mm_cvtsi128_si64(hi));
    const auto i3 = static_cast<uint64_t>(_mm_extract_epi64(hi, 1));
    const auto load = [](uint64_t offset) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(COL_BANKAT(offset)));
    };
    const auto two = [&](uint64_t pair) {
        return _mm_unpacklo_epi64(load(pair & 0xFFFFFFFF), load(pair >> 32));
    };
    // Columns 0, 1, 4, 5 and 2, 3, 6, 7, each as (first, second): then one shuffle per
    // half picks the first texels in column order, one the second.
    const __m256 x =
        _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(two(i0)), two(i2), 1));
    const __m256 y =
        _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(two(i1)), two(i3), 1));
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

// The sixteen columns of a tile drawn through texel pairs (every column textured, with
// two rows or more), eight to a register: loaded once per tile, texPos written back at
// its end.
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
            c[k] = COL_BANKOFFSET(lane.texel);
            ce[k] = lane.ceilEnd;
            we[k] = lane.wallEnd;
        }
        q.texPos[o] = _mm256_load_ps(t);
        q.step[o] = _mm256_load_ps(st);
        const __m256i H = _mm256_load_si256(reinterpret_cast<const __m256i*>(h));
        q.below[o] = _mm256_cvtepi32_ps(_mm256_sub_epi32(H, _mm256_set1_epi32(2)));
        q.last[o] = _mm256_cvtepi32_ps(_mm256_sub_epi32(H, _mm256_set1_epi32(1)));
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

// The band of rows [from, to) of sixteen columns where some are wall and the others
// ceiling (above the walls: ceiling true) or floor (below them). Each row takes, lane by
// lane, the wall's texel (gathered) or the flat colour; the lanes in their wall add
// their step to texPos, the others +0, which leaves it as it is.
__attribute__((target("avx2"))) void COL_BAND16(SYS_ROWS s, int c0, int from, int to,
                                                COL_SPAN* span, bool ceiling) {
    if (from >= to) return;
    constexpr int OCTS = 2;
    __m256 texPos[OCTS], step[OCTS], last[OCTS];
    __m256i column[OCTS], edge[OCTS];
    for (int o = 0; o < OCTS; ++o) {
        float t[8], st[8], l[8];
        int32_t c[8], e[8];
        for (int k = 0; k < 8; ++k) {
            // The void block's lanes are never wall: they read the bank's first texel.
            const COL_SPAN& lane = span[o * 8 + k];
            t[k] = lane.texPos;
            st[k] = lane.step;
            l[k] = static_cast<float>(std::max(lane.H - 1, 0));
            c[k] = lane.texel != nullptr ? COL_BANKOFFSET(lane.texel) : 0;
            e[k] = ceiling ? lane.ceilEnd - 1 : lane.wallEnd;
        }
        texPos[o] = _mm256_loadu_ps(t);
        step[o] = _mm256_loadu_ps(st);
        last[o] = _mm256_loadu_ps(l);
        column[o] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c));
        edge[o] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(e));
    }
    const __m256i flat = _mm256_set1_epi32(static_cast<int>(ceiling ? MAP_CC : MAP_FC));
    const auto* bank = reinterpret_cast<const int*>(&SPR_WT);
    uint32_t* out = &s.pixels[from * s.stride + c0];
    for (int r = from; r < to; ++r, out += s.stride) {
        const __m256i row = _mm256_set1_epi32(r);
#pragma GCC unroll 2
        for (int o = 0; o < OCTS; ++o) {
            // Wall from the column's ceilEnd on (row > ceilEnd - 1), or before its wallEnd.
            const __m256i wall =
                ceiling ? _mm256_cmpgt_epi32(row, edge[o]) : _mm256_cmpgt_epi32(edge[o], row);
            const __m256i at = _mm256_add_epi32(COL_ROWS8(texPos[o], last[o]), column[o]);
            const __m256i texel = _mm256_i32gather_epi32(bank, at, 4);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * o),
                                _mm256_blendv_epi8(flat, texel, wall));
            texPos[o] = _mm256_add_ps(texPos[o], _mm256_and_ps(step[o], _mm256_castsi256_ps(wall)));
        }
    }
    for (int o = 0; o < OCTS; ++o) {
        float t[8];
        _mm256_storeu_ps(t, texPos[o]);
        for (int k = 0; k < 8; ++k) span[o * 8 + k].texPos = t[k];
    }
}

// Sixteen adjacent columns with AVX2, rows [ceilFrom, floorTo). Every column's ceiling
// ends by row 151 and its wall goes past it, so the sixteen are, from the top: a band
// from ceilFrom where some have reached their wall, rows of wall in all sixteen, a band
// where some have reached their floor, up to floorTo. Texel pairs where the walls are
// magnified enough (they pay from blocks of two rows on, measured), else a texel load per
// pixel.
__attribute__((target("avx2"))) void COL_TILE16(SYS_ROWS s, int c0, COL_SPAN* span, int ceilFrom,
                                                int floorTo) {
    constexpr int COLUMNS = 16;
    const COL_BOUNDS b = COL_BOUNDSOF(span, COLUMNS);
    assert(b.maxCeil <= COL_HORIZON + 1 && b.minWall >= COL_HORIZON + 1);
    assert(b.minCeil >= ceilFrom && b.maxWall <= floorTo);
    const int rows = COL_PAIRROWS(span, COLUMNS);
    if (rows >= 2) {
        COL_OCTS q;
        COL_LOADOCTS(span, q);
        COL_WALLPAIRS16<COL_CEILBAND>(s, c0, ceilFrom, b.maxCeil, q, rows);
        COL_WALLPAIRS16<COL_ALLWALL>(s, c0, b.maxCeil, b.minWall, q, rows);
        COL_WALLPAIRS16<COL_FLOORBAND>(s, c0, b.minWall, floorTo, q, rows);
        COL_STOREOCTS(q, span);
    } else {
        COL_BAND16(s, c0, ceilFrom, b.maxCeil, span, true);
        if (b.maxCeil < b.minWall) {
            COL_WALLROWS8(s, c0, b.maxCeil, b.minWall, span);
            COL_WALLROWS8(s, c0 + 8, b.maxCeil, b.minWall, span + 8);
        }
        COL_BAND16(s, c0, b.minWall, floorTo, span, false);
    }
}

} // namespace

void COL_TILE_AVX2(SYS_ROWS s, int c0, COL_SPAN* span, int ceilFrom, int floorTo) {
    COL_TILE16(s, c0, span, ceilFrom, floorTo);
}

#endif
