// AVX-512 tiles: sixteen adjacent columns through texel quads, each row's texels picked out
// of a table of four per column by one permute. Built only for x86-64; run only with AVX-512.
#include "render/tiles.h"

#ifndef NDEBUG
uint64_t COL_AVX512ROWS[COL_AVX512PATHS];
#endif

#if defined(__x86_64__)

#include "world/map.h"

#include <algorithm>
#include <cassert>
#include <immintrin.h>

#define COL_AVX512 __attribute__((target("avx2,avx512f,avx512vl")))

// GCC 12's own AVX-512 casts and inserts start from a register it leaves undefined on
// purpose, and then warn that it may be used uninitialized.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

// Eight of the tile's columns, one to a lane: loaded once per tile, texPos written back at
// its end. below is the texture's row H - 4, the last a quad can start at, and last its
// row H - 1, where a texture row clamps.
struct COL_QOCT {
    __m256 texPos, step, below, last;
    __m256i column, ceilEnd, wallEnd;
};

COL_AVX512 inline __m256i COL_INTS8(const int32_t* v) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(v));
}

COL_AVX512 COL_QOCT COL_LOADQOCT(const COL_SPAN* span) {
    alignas(32) float t[8], st[8], be[8], la[8];
    alignas(32) int32_t c[8], ce[8], we[8];
    for (int k = 0; k < 8; ++k) {
        t[k] = span[k].texPos;
        st[k] = span[k].step;
        be[k] = static_cast<float>(span[k].H - 4);
        la[k] = static_cast<float>(span[k].H - 1);
        c[k] = COL_BANKOFFSET(span[k].texel);
        ce[k] = span[k].ceilEnd;
        we[k] = span[k].wallEnd;
    }
    return COL_QOCT{_mm256_load_ps(t), _mm256_load_ps(st), _mm256_load_ps(be), _mm256_load_ps(la),
                    COL_INTS8(c),      COL_INTS8(ce),      COL_INTS8(we)};
}

// The quads of eight columns at their texPos: for lane k, the texels of its texture rows
// row, row + 1, row + 2 and row + 3 (row clamped to the texture's H - 4, so all four lie
// in the texture) as entries 4k to 4k + 3 of a 32-entry table in two registers, each quad
// one 16-byte load (the four rows are adjacent in the texture column). base is 4k - row,
// so that a texture row r of lane k is entry r + base.
struct COL_QUADS8 {
    __m512i low, high;
    __m256i base;
};

// The quads of the two columns whose bank offsets are the halves of pair.
COL_AVX512 inline __m256i COL_QUAD2(uint64_t pair) {
    const auto load = [](uint64_t offset) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(COL_BANKAT(offset)));
    };
    return _mm256_inserti128_si256(_mm256_castsi128_si256(load(pair & 0xFFFFFFFF)),
                                   load(pair >> 32), 1);
}

// The quads of the four columns whose bank offsets are the halves of a and b.
COL_AVX512 inline __m512i COL_QUAD4(uint64_t a, uint64_t b) {
    return _mm512_inserti64x4(_mm512_castsi256_si512(COL_QUAD2(a)), COL_QUAD2(b), 1);
}

COL_AVX512 inline COL_QUADS8 COL_QUADSOF(const COL_QOCT& q) {
    const __m256i row = _mm256_cvttps_epi32(_mm256_min_ps(q.texPos, q.below));
    const __m256i at = _mm256_add_epi32(row, q.column);
    uint64_t i[4];
    COL_OFFSETPAIRS(at, i);
    const __m256i lanes4 = _mm256_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28);
    return COL_QUADS8{COL_QUAD4(i[0], i[1]), COL_QUAD4(i[2], i[3]), _mm256_sub_epi32(lanes4, row)};
}

// The lanes' texels at texPos: the texture row, clamped as COL_TEXROW clamps it, looked up
// in the quads.
COL_AVX512 inline __m256i COL_QUADTEXELS(const COL_QOCT& q, const COL_QUADS8& quads) {
    const __m256i row = _mm256_cvttps_epi32(_mm256_min_ps(q.texPos, q.last));
    const __m512i entry = _mm512_castsi256_si512(_mm256_add_epi32(row, quads.base));
    return _mm512_castsi512_si256(_mm512_permutex2var_epi32(quads.low, entry, quads.high));
}

// Whether each lane's texture row at texPos is one of its quad's.
[[maybe_unused]] COL_AVX512 bool COL_INQUAD(const COL_QOCT& q, const COL_QUADS8& quads) {
    const __m256i entry =
        _mm256_add_epi32(_mm256_cvttps_epi32(_mm256_min_ps(q.texPos, q.last)), quads.base);
    alignas(32) int32_t e[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(e), entry);
    for (int k = 0; k < 8; ++k) {
        if (e[k] < 4 * k || e[k] > 4 * k + 3) return false;
    }
    return true;
}

// Which rows of a tile a pass draws, as in the AVX2 tile: rows of wall in all sixteen
// columns, or a band where some are still ceiling or already floor. In a band, a lane
// not yet (or no longer) in its wall takes the flat colour and adds +0 to texPos.
enum COL_QRUNS { COL_QWALL, COL_QCEIL, COL_QFLOOR };

// Rows [from, to) of the tile at c0 through texel quads, in blocks of rows.
template <COL_QRUNS RUNS>
COL_AVX512 void COL_WALLQUADS16(SYS_ROWS s, int c0, int from, int to, COL_QOCT* q, int rows) {
#ifndef NDEBUG
    if (to > from) COL_AVX512ROWS[RUNS] += static_cast<uint64_t>(to - from);
#endif
    const __m256i flat = _mm256_set1_epi32(static_cast<int>(RUNS == COL_QCEIL ? MAP_CC : MAP_FC));
    uint32_t* out = &s.pixels[from * s.stride + c0];
    for (int r = from; r < to;) {
        COL_QUADS8 quads[2];
#pragma GCC unroll 2
        for (int o = 0; o < 2; ++o) quads[o] = COL_QUADSOF(q[o]);
        for (const int end = std::min(to, r + rows); r < end; ++r, out += s.stride) {
            const __m256i row = _mm256_set1_epi32(r);
#pragma GCC unroll 2
            for (int o = 0; o < 2; ++o) {
                assert(COL_INQUAD(q[o], quads[o]));
                __m256i pixel = COL_QUADTEXELS(q[o], quads[o]);
                if constexpr (RUNS == COL_QWALL) {
                    q[o].texPos = _mm256_add_ps(q[o].texPos, q[o].step);
                } else {
                    const __m256i wall =
                        RUNS == COL_QCEIL
                            ? _mm256_cmpgt_epi32(_mm256_add_epi32(row, _mm256_set1_epi32(1)),
                                                 q[o].ceilEnd)
                            : _mm256_cmpgt_epi32(q[o].wallEnd, row);
                    pixel = _mm256_blendv_epi8(flat, pixel, wall);
                    q[o].texPos = _mm256_add_ps(
                        q[o].texPos, _mm256_and_ps(q[o].step, _mm256_castsi256_ps(wall)));
                }
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * o), pixel);
            }
        }
    }
}

} // namespace

// Texel quads where every column's texture has four rows or more and the walls are
// magnified or at most a little minified (blocks of two rows or more); else the AVX2 tile.
// One permute of a 32-entry table per eight pixels picks each lane's texel of four, where
// texel pairs (the AVX2 tile's) need a new pair every third as many rows.
COL_AVX512 void COL_TILE_AVX512(SYS_ROWS s, int c0, COL_SPAN* span, const COL_BOUNDS& b) {
    const int rows = COL_QUADROWS(b);
    if (rows < 2) {
        COL_TILE_AVX2(s, c0, span, b);
        return;
    }
    assert(b.maxCeil <= COL_HORIZON + 1 && b.minWall >= COL_HORIZON + 1);
    const int ceilFrom = b.minCeil, floorTo = b.maxWall;
    COL_QOCT q[2] = {COL_LOADQOCT(span), COL_LOADQOCT(span + 8)};
    COL_WALLQUADS16<COL_QCEIL>(s, c0, ceilFrom, b.maxCeil, q, rows);
    COL_WALLQUADS16<COL_QWALL>(s, c0, b.maxCeil, b.minWall, q, rows);
    COL_WALLQUADS16<COL_QFLOOR>(s, c0, b.minWall, floorTo, q, rows);
    for (int o = 0; o < 2; ++o) {
        alignas(32) float t[8];
        _mm256_store_ps(t, q[o].texPos);
        for (int k = 0; k < 8; ++k) span[8 * o + k].texPos = t[k];
    }
}

#endif
