// AVX-512 tiles: sixteen adjacent columns through texel quads or octets, each row's texels
// picked out of tables of texels per column by permutes. Built only for x86-64; run only
// with AVX-512.
#include "render/tiles.h"

#ifndef NDEBUG
uint64_t COL_AVX512ROWS[COL_AVX512PATHS];
#endif

#if defined(__x86_64__)

#include "render/avx512.h"
#include "world/map.h"

#include <algorithm>
#include <cassert>
#include <immintrin.h>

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
    const COL_FIELDS<8> f = COL_FIELDSOF<8>(span, 4);
    return COL_QOCT{_mm256_load_ps(f.texPos), _mm256_load_ps(f.step), _mm256_load_ps(f.below),
                    _mm256_load_ps(f.last),   COL_INTS8(f.column),    COL_INTS8(f.ceilEnd),
                    COL_INTS8(f.wallEnd)};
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
// in the quads. Without CLAMP, for blocks that start no lower than the quads' last start
// (below, H - 4): over a block texPos grows by less than three, so no lane's row reaches
// H - 1 and the clamp would change nothing (COL_UNCLAMPED).
template <bool CLAMP>
COL_AVX512 inline __m256i COL_QUADTEXELS(const COL_QOCT& q, const COL_QUADS8& quads) {
    const __m256i row = _mm256_cvttps_epi32(CLAMP ? _mm256_min_ps(q.texPos, q.last) : q.texPos);
    const __m512i entry = _mm512_castsi256_si512(_mm256_add_epi32(row, quads.base));
    return _mm512_castsi512_si256(_mm512_permutex2var_epi32(quads.low, entry, quads.high));
}

// Whether no lane's texture row at texPos is past the texture's last, so that the clamp
// changes nothing.
[[maybe_unused]] COL_AVX512 bool COL_UNCLAMPED(__m512 texPos, __m512 last) {
    return _mm512_cmp_ps_mask(texPos, _mm512_add_ps(last, _mm512_set1_ps(1)), _CMP_LT_OQ) == 0xFFFF;
}

// Whether every lane of a block can leave out the clamp: its texPos at the block's start
// is at most the last row its quad (or octet) can start at.
COL_AVX512 inline bool COL_LOWBLOCK(__m256 texPos, __m256 below) {
    return _mm256_cmp_ps_mask(texPos, below, _CMP_LE_OQ) == 0xFF;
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

// Rows [r, end) of one block of the tile whose two groups of eight columns are q, from
// pixel out on; returns the pixel of row end.
template <COL_QRUNS RUNS, bool CLAMP>
[[gnu::always_inline]] COL_AVX512 inline uint32_t*
COL_QUADBLOCK(SYS_ROWS s, uint32_t* out, int r, int end, COL_QOCT* q, const COL_QUADS8* quads) {
    const __m256i flat = _mm256_set1_epi32(static_cast<int>(RUNS == COL_QCEIL ? MAP_CC : MAP_FC));
    for (; r < end; ++r, out += s.stride) {
        const __m256i row = _mm256_set1_epi32(r);
#pragma GCC unroll 2
        for (int o = 0; o < 2; ++o) {
            assert(COL_INQUAD(q[o], quads[o]));
            assert(CLAMP || COL_UNCLAMPED(_mm512_zextps256_ps512(q[o].texPos),
                                          _mm512_zextps256_ps512(q[o].last)));
            __m256i pixel = COL_QUADTEXELS<CLAMP>(q[o], quads[o]);
            if constexpr (RUNS == COL_QWALL) {
                q[o].texPos = _mm256_add_ps(q[o].texPos, q[o].step);
            } else {
                const __m256i wall =
                    RUNS == COL_QCEIL
                        ? _mm256_cmpgt_epi32(_mm256_add_epi32(row, _mm256_set1_epi32(1)),
                                             q[o].ceilEnd)
                        : _mm256_cmpgt_epi32(q[o].wallEnd, row);
                pixel = _mm256_blendv_epi8(flat, pixel, wall);
                q[o].texPos =
                    _mm256_add_ps(q[o].texPos, _mm256_and_ps(q[o].step, _mm256_castsi256_ps(wall)));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * o), pixel);
        }
    }
    return out;
}

// Rows [from, to) of the tile at c0 through texel quads, in blocks of rows: q holds its two
// groups of eight columns.
template <COL_QRUNS RUNS>
[[gnu::always_inline]] COL_AVX512 inline void COL_WALLQUADS16(SYS_ROWS s, int c0, int from, int to,
                                                              COL_QOCT* q, int rows) {
#ifndef NDEBUG
    constexpr COL_AVX512PATH path[] = {COL_QUADSWALL, COL_QUADSCEIL, COL_QUADSFLOOR};
    if (to > from) COL_AVX512ROWS[path[RUNS]] += static_cast<uint64_t>(to - from);
#endif
    uint32_t* out = &s.pixels[from * s.stride + c0];
    for (int r = from; r < to; r += rows) {
        const COL_QUADS8 quads[2] = {COL_QUADSOF(q[0]), COL_QUADSOF(q[1])};
        const int end = std::min(to, r + rows);
        out = COL_LOWBLOCK(q[0].texPos, q[0].below) && COL_LOWBLOCK(q[1].texPos, q[1].below)
                  ? COL_QUADBLOCK<RUNS, false>(s, out, r, end, q, quads)
                  : COL_QUADBLOCK<RUNS, true>(s, out, r, end, q, quads);
    }
}

// Two groups of eight lanes as one register of sixteen, and the upper group of sixteen.
COL_AVX512 inline __m512 COL_JOIN(__m256 low, __m256 high) {
    return _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(low)),
                                               _mm256_castps_pd(high), 1));
}

COL_AVX512 inline __m256 COL_HIGH(__m512 v) {
    return _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(v), 1));
}

// Rows [r, end) of one block of the rows of wall of two adjacent tiles, from pixel out on,
// a tile's sixteen columns to a register: tile t's texPos, step, row H - 1 and quad bases
// are texPos[t], step[t], last[t] and base[t], its quads quads[2 t] (columns 0 to 7) and
// quads[2 t + 1] (8 to 15). Each row of a tile is two permutes, one per table, each valid
// in its own eight lanes, a blend and one 64-byte store, a little faster than a register
// per group of eight. Returns the pixel of row end.
template <bool CLAMP>
[[gnu::always_inline]] COL_AVX512 inline uint32_t*
COL_PAIRBLOCK(SYS_ROWS s, uint32_t* out, int r, int end, __m512 (&texPos)[2],
              const __m512 (&step)[2], const __m512 (&last)[2], const __m512i (&base)[2],
              const COL_QUADS8 (&quads)[4]) {
    for (; r < end; ++r, out += s.stride) {
#pragma GCC unroll 2
        for (int t = 0; t < 2; ++t) {
            assert(COL_INTABLE(texPos[t], last[t], base[t], 4));
            assert(CLAMP || COL_UNCLAMPED(texPos[t], last[t]));
            const __m512i row =
                _mm512_cvttps_epi32(CLAMP ? _mm512_min_ps(texPos[t], last[t]) : texPos[t]);
            const __m512i entry = _mm512_add_epi32(row, base[t]);
            const COL_QUADS8& left = quads[2 * t];
            const COL_QUADS8& right = quads[2 * t + 1];
            const __m512i pixel = _mm512_mask_blend_epi32(
                0xFF00, _mm512_permutex2var_epi32(left.low, entry, left.high),
                _mm512_permutex2var_epi32(right.low, entry, right.high));
            texPos[t] = _mm512_add_ps(texPos[t], step[t]);
            _mm512_storeu_si512(out + 16 * t, pixel);
        }
    }
    return out;
}

// The four groups' texPos in q from the two tiles' in texPos.
COL_AVX512 inline void COL_SPLIT(const __m512 (&texPos)[2], COL_QOCT* q) {
    for (int t = 0; t < 2; ++t) {
        q[2 * t].texPos = _mm512_castps512_ps256(texPos[t]);
        q[2 * t + 1].texPos = COL_HIGH(texPos[t]);
    }
}

// Rows [from, to), wall in all 32 columns of the two adjacent tiles from c0 whose four
// groups of eight columns are q, in blocks of rows.
COL_AVX512 void COL_PAIRWALL(SYS_ROWS s, int c0, int from, int to, COL_QOCT* q, int rows) {
#ifndef NDEBUG
    if (to > from) COL_AVX512ROWS[COL_QUADSPAIRED] += static_cast<uint64_t>(to - from);
#endif
    __m512 texPos[2], step[2], last[2];
    for (int t = 0; t < 2; ++t) {
        texPos[t] = COL_JOIN(q[2 * t].texPos, q[2 * t + 1].texPos);
        step[t] = COL_JOIN(q[2 * t].step, q[2 * t + 1].step);
        last[t] = COL_JOIN(q[2 * t].last, q[2 * t + 1].last);
    }
    uint32_t* out = &s.pixels[from * s.stride + c0];
    for (int r = from; r < to; r += rows) {
        COL_SPLIT(texPos, q);
        const COL_QUADS8 quads[4] = {COL_QUADSOF(q[0]), COL_QUADSOF(q[1]), COL_QUADSOF(q[2]),
                                     COL_QUADSOF(q[3])};
        bool low = true;
        for (int o = 0; o < 4; ++o) low = low && COL_LOWBLOCK(q[o].texPos, q[o].below);
        const __m512i base[2] = {
            _mm512_inserti64x4(_mm512_castsi256_si512(quads[0].base), quads[1].base, 1),
            _mm512_inserti64x4(_mm512_castsi256_si512(quads[2].base), quads[3].base, 1)};
        const int end = std::min(to, r + rows);
        out = low ? COL_PAIRBLOCK<false>(s, out, r, end, texPos, step, last, base, quads)
                  : COL_PAIRBLOCK<true>(s, out, r, end, texPos, step, last, base, quads);
    }
    COL_SPLIT(texPos, q);
}

// Writes the texPos of the n groups of eight columns in q back into their plans.
COL_AVX512 void COL_STOREQOCTS(const COL_QOCT* q, int n, COL_SPAN* span) {
    for (int o = 0; o < n; ++o) {
        alignas(32) float t[8];
        _mm256_store_ps(t, q[o].texPos);
        for (int k = 0; k < 8; ++k) span[8 * o + k].texPos = t[k];
    }
}

// One tile: through texel quads where every column's texture has four rows or more and
// the walls are magnified or at most a little minified (blocks of three rows or more);
// one permute of a 32-entry table per eight pixels picks each lane's texel of four, where
// texel pairs (the AVX2 tile's) need a new pair every third as many rows. Else through
// texel octets where the walls are minified up to about seven times: their 32-byte loads
// per column serve two or three rows, where the AVX2 tile loads each texel by itself, and
// where the quads' blocks would be two rows, the octets' four or five: there the quads'
// loads cost more than their rows. Else the AVX2 tile.
COL_AVX512 void COL_ONETILE(SYS_ROWS s, int c0, COL_SPAN* span, const COL_BOUNDS& b, int rows) {
    assert(b.maxCeil <= COL_HORIZON + 1 && b.minWall >= COL_HORIZON + 1);
    assert(rows == COL_QUADROWS(b));
    if (rows < 3) {
        const int octets = COL_OCTETROWS(b);
        if (octets >= (rows < 2 ? 2 : 4)) {
            COL_OCTETTILE(s, c0, span, b, octets);
            return;
        }
        if (rows < 2) {
            COL_TILE_AVX2(s, c0, span, &b, 1);
            return;
        }
    }
    COL_QOCT q[2] = {COL_LOADQOCT(span), COL_LOADQOCT(span + 8)};
    COL_WALLQUADS16<COL_QCEIL>(s, c0, b.minCeil, b.maxCeil, q, rows);
    COL_WALLQUADS16<COL_QWALL>(s, c0, b.maxCeil, b.minWall, q, rows);
    COL_WALLQUADS16<COL_QFLOOR>(s, c0, b.minWall, b.maxWall, q, rows);
    COL_STOREQOCTS(q, 2, span);
}

// Whether two tiles of bounds a and b, whose quads take blocks of ra and rb rows, pair:
// both in blocks of four rows or more (with shorter blocks, loading the quads costs more
// than the rows), with eight rows of wall in all 32 columns or more.
COL_AVX512 bool COL_PAIRS(const COL_BOUNDS& a, const COL_BOUNDS& b, int ra, int rb) {
    return ra >= 4 && rb >= 4 &&
           std::min(a.minWall, b.minWall) - std::max(a.maxCeil, b.maxCeil) >= 8;
}

// Two adjacent tiles from c0 that pair (COL_PAIRS), in blocks of ra and rb rows: each
// tile's rows above the rows of wall common to both, those rows for both in one row loop
// in blocks of the shorter length (COL_PAIRWALL), then each tile's rows below. A tile's
// row loop waits on its chain of texPos additions, one a row; the chains of two tiles
// overlap.
COL_AVX512 void COL_QUADPAIR(SYS_ROWS s, int c0, COL_SPAN* span, const COL_BOUNDS& a,
                             const COL_BOUNDS& b, int ra, int rb) {
    const int from = std::max(a.maxCeil, b.maxCeil), to = std::min(a.minWall, b.minWall);
    COL_QOCT q[4] = {COL_LOADQOCT(span), COL_LOADQOCT(span + 8), COL_LOADQOCT(span + 16),
                     COL_LOADQOCT(span + 24)};
    COL_WALLQUADS16<COL_QCEIL>(s, c0, a.minCeil, a.maxCeil, q, ra);
    COL_WALLQUADS16<COL_QWALL>(s, c0, a.maxCeil, from, q, ra);
    COL_WALLQUADS16<COL_QCEIL>(s, c0 + 16, b.minCeil, b.maxCeil, q + 2, rb);
    COL_WALLQUADS16<COL_QWALL>(s, c0 + 16, b.maxCeil, from, q + 2, rb);
    COL_PAIRWALL(s, c0, from, to, q, std::min(ra, rb));
    COL_WALLQUADS16<COL_QWALL>(s, c0, to, a.minWall, q, ra);
    COL_WALLQUADS16<COL_QFLOOR>(s, c0, a.minWall, a.maxWall, q, ra);
    COL_WALLQUADS16<COL_QWALL>(s, c0 + 16, to, b.minWall, q + 2, rb);
    COL_WALLQUADS16<COL_QFLOOR>(s, c0 + 16, b.minWall, b.maxWall, q + 2, rb);
    COL_STOREQOCTS(q, 4, span);
}

// A tile with columns that see the void block (no texture, H 0: ceiling down to row 151,
// floor from there, no wall) through quads or octets all the same: those columns borrow
// the texture of the tile's first textured column, whose texels their quads or octets
// load and never show, as none of their rows is wall; their texPos stays 0, their step
// being 0, which beats the AVX2 tile's load per pixel. Where neither serves, the AVX2 tile.
COL_AVX512 void COL_VOIDTILE(SYS_ROWS s, int c0, COL_SPAN* span, const COL_BOUNDS& b) {
    int textured = 0;
    while (textured < 16 && span[textured].H == 0) ++textured;
    if (textured == 16) {
        assert(b.minCeil == b.maxWall); // no wall anywhere: the flat fills drew it all
        return;
    }
    COL_SPAN own[16];
    COL_BOUNDS lit = b;
    lit.minH = INT32_MAX;
    for (int k = 0; k < 16; ++k) {
        own[k] = span[k];
        if (own[k].H == 0) {
            assert(own[k].ceilEnd == COL_HORIZON + 1 && own[k].wallEnd == COL_HORIZON + 1);
            assert(own[k].step == 0 && own[k].texPos == 0);
            own[k].texel = span[textured].texel;
            own[k].H = span[textured].H;
        }
        lit.minH = std::min(lit.minH, own[k].H);
    }
    const int rows = COL_QUADROWS(lit);
    if (rows < 2 && COL_OCTETROWS(lit) < 2) {
        COL_TILE_AVX2(s, c0, span, &b, 1);
        return;
    }
#ifndef NDEBUG
    COL_AVX512ROWS[COL_VOIDTILES] += static_cast<uint64_t>(b.maxWall - b.minCeil);
#endif
    COL_ONETILE(s, c0, own, lit, rows);
    for (int k = 0; k < 16; ++k) span[k].texPos = own[k].texPos;
}

// Whether the walls of a tile of bounds b are too far for quads and octets alike: every
// way of drawing a tile draws the same pixels, so this only has to agree with COL_ONETILE
// most of the time, and saves its divisions.
COL_AVX512 inline bool COL_FAR(const COL_BOUNDS& b) {
    return b.minH != 0 && b.maxStep > 7.0f;
}

} // namespace

// Tile by tile, each with the next where the two pair. A run of tiles whose walls are far
// goes to the AVX2 tile in one call, as a call per tile costs such a tile's few rows more
// than the AVX2 level pays.
COL_AVX512 void COL_TILE_AVX512(SYS_ROWS s, int c0, COL_SPAN* span, const COL_BOUNDS* b,
                                int count) {
    SIMD_RAN(COL_TILERUNS, SIMD_AVX512);
    for (int t = 0; t < count;) {
        if (COL_FAR(b[t])) {
            int far = t + 1;
            while (far < count && COL_FAR(b[far])) ++far;
            COL_TILE_AVX2(s, c0 + 16 * t, span + 16 * t, b + t, far - t);
            t = far;
            continue;
        }
        const int rows = COL_QUADROWS(b[t]);
        const int next = t + 1 < count && !COL_FAR(b[t + 1]) ? COL_QUADROWS(b[t + 1]) : 0;
        if (t + 1 < count && COL_PAIRS(b[t], b[t + 1], rows, next)) {
            COL_QUADPAIR(s, c0 + 16 * t, span + 16 * t, b[t], b[t + 1], rows, next);
            t += 2;
        } else if (b[t].minH == 0) {
            COL_VOIDTILE(s, c0 + 16 * t, span + 16 * t, b[t]);
            t += 1;
        } else {
            COL_ONETILE(s, c0 + 16 * t, span + 16 * t, b[t], rows);
            t += 1;
        }
    }
}

#endif
