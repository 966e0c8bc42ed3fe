// AVX-512 code: the target its functions are built for, the warnings GCC gives about its
// own intrinsics there, and what the AVX-512 tiles' quads and octets share. Included only by
// the files of AVX-512 kernels.
#pragma once

#include "render/tiles.h"

#include <cstdint>

#define COL_AVX512 __attribute__((target("avx2,avx512f,avx512vl")))

// GCC 12's own AVX-512 casts, inserts and conversions start from a register it leaves
// undefined on purpose, and then warn that it is (or may be) used uninitialized.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#if defined(__x86_64__)
#include <immintrin.h>

// The plans of N columns as one array per field, for vector loads: texPos, step, the
// texture row H - rows (the last a block's load of rows texture rows can start at), the
// row H - 1, the bank offset of the texture column, ceilEnd and wallEnd.
template <int N> struct COL_FIELDS {
    alignas(64) float texPos[N], step[N], below[N], last[N];
    alignas(64) int32_t column[N], ceilEnd[N], wallEnd[N];
};

template <int N> inline COL_FIELDS<N> COL_FIELDSOF(const COL_SPAN* span, int rows) {
    COL_FIELDS<N> f;
    for (int k = 0; k < N; ++k) {
        f.texPos[k] = span[k].texPos;
        f.step[k] = span[k].step;
        f.below[k] = static_cast<float>(span[k].H - rows);
        f.last[k] = static_cast<float>(span[k].H - 1);
        f.column[k] = COL_BANKOFFSET(span[k].texel);
        f.ceilEnd[k] = span[k].ceilEnd;
        f.wallEnd[k] = span[k].wallEnd;
    }
    return f;
}

// Which rows of a tile a pass draws, as in the AVX2 tile: rows of wall in all sixteen
// columns, or a band where some are still ceiling or already floor. In a band, a lane
// not yet (or no longer) in its wall takes the flat colour and adds +0 to texPos.
enum COL_QRUNS { COL_QWALL, COL_QCEIL, COL_QFLOOR };

// Whether each of sixteen lanes' texture row at texPos, clamped at last, is one of the n
// its table holds for it: lane k's are entries n (k % (32 / n)) to n (k % (32 / n)) + n - 1
// of a 32-entry table, its row r entry r + base.
[[maybe_unused]] COL_AVX512 inline bool COL_INTABLE(__m512 texPos, __m512 last, __m512i base,
                                                    int n) {
    const __m512i entry = _mm512_add_epi32(_mm512_cvttps_epi32(_mm512_min_ps(texPos, last)), base);
    alignas(64) int32_t e[16];
    _mm512_store_si512(e, entry);
    for (int k = 0; k < 16; ++k) {
        const int first = n * (k % (32 / n));
        if (e[k] < first || e[k] > first + n - 1) return false;
    }
    return true;
}

// One tile of sixteen columns from c0, plans span[0 ... 15] and bounds b, through texel
// octets in blocks of rows rows (COL_OCTETROWS): its rows [b.minCeil, b.maxWall), every
// column's ceiling ending by row 151 and its wall reaching past it. Advances each plan's
// texPos past its wall rows.
void COL_OCTETTILE(SYS_ROWS s, int c0, COL_SPAN* span, const COL_BOUNDS& b, int rows);
#endif
