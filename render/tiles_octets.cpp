// AVX-512 texel octets: sixteen adjacent columns of minified walls, each row's texels
// picked out of tables of eight texture rows per column by permutes. Built only for
// x86-64; run only with AVX-512, through the AVX-512 tile.
#include "render/avx512.h"

#if defined(__x86_64__)

#include "world/map.h"

#include <algorithm>
#include <cassert>

namespace {

// Sixteen columns, one to a lane of a 512-bit register, for texel octets: loaded once per
// tile, texPos written back at its end. below is the texture's row H - 8, the last an
// octet can start at, and last its row H - 1.
struct COL_OHEX {
    __m512 texPos, step, below, last;
    __m512i column, ceilEnd, wallEnd;
};

COL_AVX512 COL_OHEX COL_LOADOHEX(const COL_SPAN* span) {
    const COL_FIELDS<16> f = COL_FIELDSOF<16>(span, 8);
    return COL_OHEX{_mm512_load_ps(f.texPos),    _mm512_load_ps(f.step),
                    _mm512_load_ps(f.below),     _mm512_load_ps(f.last),
                    _mm512_load_si512(f.column), _mm512_load_si512(f.ceilEnd),
                    _mm512_load_si512(f.wallEnd)};
}

// The octets of sixteen columns at their texPos: for lane k, the texels of its texture
// rows row ... row + 7 (row clamped to H - 8, so all eight lie in the texture), one 32-byte
// load; four columns to a table of 32 entries in two registers, lane k's octet as entries
// 8 (k % 4) to 8 (k % 4) + 7 of table k / 4. base is 8 (k % 4) - row, so that a texture row
// r of lane k is entry r + base.
struct COL_OCTETS16 {
    __m512i low[4], high[4];
    __m512i base;
};

// The octets of the two columns whose bank offsets are the halves of pair.
COL_AVX512 inline __m512i COL_OCTET2(uint64_t pair) {
    const auto at = [](uint64_t offset) {
        return reinterpret_cast<const __m256i*>(COL_BANKAT(offset));
    };
    return _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_loadu_si256(at(pair & 0xFFFFFFFF))),
                              _mm256_loadu_si256(at(pair >> 32)), 1);
}

[[gnu::always_inline]] COL_AVX512 inline COL_OCTETS16 COL_OCTETSOF(const COL_OHEX& q) {
    const __m512i row = _mm512_cvttps_epi32(_mm512_min_ps(q.texPos, q.below));
    const __m512i at = _mm512_add_epi32(row, q.column);
    uint64_t low[4], high[4];
    COL_OFFSETPAIRS(_mm512_castsi512_si256(at), low);
    COL_OFFSETPAIRS(_mm512_extracti64x4_epi64(at, 1), high);
    COL_OCTETS16 o;
#pragma GCC unroll 2
    for (int g = 0; g < 2; ++g) {
        o.low[g] = COL_OCTET2(low[2 * g]);
        o.high[g] = COL_OCTET2(low[2 * g + 1]);
        o.low[g + 2] = COL_OCTET2(high[2 * g]);
        o.high[g + 2] = COL_OCTET2(high[2 * g + 1]);
    }
    const __m512i lanes8 =
        _mm512_setr_epi32(0, 8, 16, 24, 0, 8, 16, 24, 0, 8, 16, 24, 0, 8, 16, 24);
    o.base = _mm512_sub_epi32(lanes8, row);
    return o;
}

// The lanes' texels at texPos, the texture row clamped as COL_TEXROW clamps it: four
// permutes, one per table, each giving its four lanes.
COL_AVX512 inline __m512i COL_OCTETTEXELS(const COL_OHEX& q, const COL_OCTETS16& o) {
    const __m512i row = _mm512_cvttps_epi32(_mm512_min_ps(q.texPos, q.last));
    const __m512i entry = _mm512_add_epi32(row, o.base);
    __m512i pixel = _mm512_permutex2var_epi32(o.low[0], entry, o.high[0]);
    pixel = _mm512_mask_blend_epi32(0x00F0, pixel,
                                    _mm512_permutex2var_epi32(o.low[1], entry, o.high[1]));
    pixel = _mm512_mask_blend_epi32(0x0F00, pixel,
                                    _mm512_permutex2var_epi32(o.low[2], entry, o.high[2]));
    return _mm512_mask_blend_epi32(0xF000, pixel,
                                   _mm512_permutex2var_epi32(o.low[3], entry, o.high[3]));
}

// Rows [from, to) of the tile at c0 through texel octets, in blocks of rows; in a band, a
// lane not in its wall takes the flat colour and keeps its texPos (a masked addition).
template <COL_QRUNS RUNS>
COL_AVX512 void COL_WALLOCTETS16(SYS_ROWS s, int c0, int from, int to, COL_OHEX& q, int rows) {
#ifndef NDEBUG
    constexpr COL_AVX512PATH path[] = {COL_OCTETSWALL, COL_OCTETSCEIL, COL_OCTETSFLOOR};
    if (to > from) COL_AVX512ROWS[path[RUNS]] += static_cast<uint64_t>(to - from);
#endif
    const __m512i flat = _mm512_set1_epi32(static_cast<int>(RUNS == COL_QCEIL ? MAP_CC : MAP_FC));
    uint32_t* out = &s.pixels[from * s.stride + c0];
    for (int r = from; r < to;) {
        const COL_OCTETS16 octets = COL_OCTETSOF(q);
        for (const int end = std::min(to, r + rows); r < end; ++r, out += s.stride) {
            assert(COL_INTABLE(q.texPos, q.last, octets.base, 8));
            __m512i pixel = COL_OCTETTEXELS(q, octets);
            if constexpr (RUNS == COL_QWALL) {
                q.texPos = _mm512_add_ps(q.texPos, q.step);
            } else {
                const __m512i row = _mm512_set1_epi32(r);
                const __mmask16 wall = RUNS == COL_QCEIL ? _mm512_cmpge_epi32_mask(row, q.ceilEnd)
                                                         : _mm512_cmpgt_epi32_mask(q.wallEnd, row);
                pixel = _mm512_mask_blend_epi32(wall, flat, pixel);
                q.texPos = _mm512_mask_add_ps(q.texPos, wall, q.texPos, q.step);
            }
            _mm512_storeu_si512(out, pixel);
        }
    }
}

} // namespace

COL_AVX512 void COL_OCTETTILE(SYS_ROWS s, int c0, COL_SPAN* span, const COL_BOUNDS& b, int rows) {
    COL_OHEX q = COL_LOADOHEX(span);
    COL_WALLOCTETS16<COL_QCEIL>(s, c0, b.minCeil, b.maxCeil, q, rows);
    COL_WALLOCTETS16<COL_QWALL>(s, c0, b.maxCeil, b.minWall, q, rows);
    COL_WALLOCTETS16<COL_QFLOOR>(s, c0, b.minWall, b.maxWall, q, rows);
    alignas(64) float t[16];
    _mm512_store_ps(t, q.texPos);
    for (int k = 0; k < 16; ++k) span[k].texPos = t[k];
}

#endif
