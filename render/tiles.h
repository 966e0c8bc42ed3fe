// Tiles: sixteen adjacent columns of the frame drawn together from their plans, one
// function per vector level (portable vectors here, AVX2 and AVX-512 in files of their own),
// and the helpers the levels share.
#pragma once

#include "render/plan.h"
#include "render/screen.h"
#include "render/simd.h"
#include "textures/bank.h"

#include <algorithm>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The frame's columns go in tiles of sixteen, COL_TILES_N of them.
constexpr int COL_TILE = 16;
constexpr int COL_TILES_N = COL_WIDTH / COL_TILE;
static_assert(COL_WIDTH % COL_TILE == 0);

// Where the runs of adjacent columns start and end: the first and last row where a ceiling
// ends, and where a wall ends; and what their walls allow of blocks of rows: the largest
// step and the fewest texture rows H.
struct COL_BOUNDS {
    int minCeil, maxCeil, minWall, maxWall;
    float maxStep;
    int minH;
};

// The bounds of the columns whose plans are span[0 ... columns - 1].
inline COL_BOUNDS COL_BOUNDSOF(const COL_SPAN* span, int columns) {
    COL_BOUNDS b{COL_HEIGHT, 0, COL_HEIGHT, 0, 0.0f, INT32_MAX};
    for (int l = 0; l < columns; ++l) {
        b.minCeil = std::min(b.minCeil, span[l].ceilEnd);
        b.maxCeil = std::max(b.maxCeil, span[l].ceilEnd);
        b.minWall = std::min(b.minWall, span[l].wallEnd);
        b.maxWall = std::max(b.maxWall, span[l].wallEnd);
        b.maxStep = std::max(b.maxStep, span[l].step);
        b.minH = std::min(b.minH, span[l].H);
    }
    return b;
}

// Draws count adjacent tiles of sixteen columns from c0: of tile t, rows [b[t].minCeil,
// b[t].maxWall) of columns c0 + 16 t ... c0 + 16 t + 15, whose plans are span[16 t ...
// 16 t + 15] and bounds b[t] (COL_BOUNDSOF, made once per frame by the flat fills); the
// rows above and below are already drawn. Every column's ceiling ends by row 151 and its
// wall reaches past it. Advances each span's texPos past the rows drawn.
using COL_TILEFN = void (*)(SYS_ROWS s, int c0, COL_SPAN* span, const COL_BOUNDS* b, int count);

// The tiles through the compiler's portable vector types, four columns to a vector (SSE2
// on x86-64, whatever the target offers elsewhere, plain scalar code at worst).
void COL_TILE_PORTABLE(SYS_ROWS s, int c0, COL_SPAN* span, const COL_BOUNDS* b, int count);

// The tiles with AVX2, eight columns to a register. Only where the processor has AVX2.
void COL_TILE_AVX2(SYS_ROWS s, int c0, COL_SPAN* span, const COL_BOUNDS* b, int count);

// The tiles with AVX-512 where its texel quads or octets serve (COL_QUADROWS or
// COL_OCTETROWS of two or more; the columns that see the void block count with the
// texture of a neighbour in their tile), two tiles in one row loop where both take quads,
// else COL_TILE_AVX2. Only where the processor has AVX2, AVX-512F and AVX-512VL.
void COL_TILE_AVX512(SYS_ROWS s, int c0, COL_SPAN* span, const COL_BOUNDS* b, int count);

// The tiles' calls by level, counted in debug builds.
extern SIMD_COUNTS COL_TILERUNS;

// The ways the AVX2 tile draws rows: through texel pairs or a texel load per pixel, each for
// the band where some columns are still ceiling, the rows of wall in all sixteen and the
// band where some are already floor. Debug builds count the rows drawn each way in
// COL_AVX2ROWS (written only by the AVX2 tile), so that a test can show its poses reach
// every one.
enum COL_AVX2PATH {
    COL_PAIRSWALL,
    COL_PAIRSCEIL,
    COL_PAIRSFLOOR,
    COL_TEXELSWALL,
    COL_TEXELSCEIL,
    COL_TEXELSFLOOR,
    COL_AVX2PATHS
};
#ifndef NDEBUG
extern uint64_t COL_AVX2ROWS[COL_AVX2PATHS];
#endif

// The same for the AVX-512 tile: its texel quads for the rows of wall in all sixteen
// columns, the ceiling band and the floor band; the rows of wall drawn for two tiles in one
// row loop; its texel octets for the same three runs; and the rows of tiles with columns
// that see the void block, drawn through quads or octets. Counted in COL_AVX512ROWS in
// debug builds.
enum COL_AVX512PATH {
    COL_QUADSWALL,
    COL_QUADSCEIL,
    COL_QUADSFLOOR,
    COL_QUADSPAIRED,
    COL_OCTETSWALL,
    COL_OCTETSCEIL,
    COL_OCTETSFLOOR,
    COL_VOIDTILES,
    COL_AVX512PATHS
};
#ifndef NDEBUG
extern uint64_t COL_AVX512ROWS[COL_AVX512PATHS];
#endif

// The offset in texels of a texture column from the start of the bank. Every texel of
// the bank (2 x 26 textures of 128 x 128) has an offset below 2^20, so an offset and a
// texture row add up in 32 bits, and one base, the bank, serves every column.
inline int32_t COL_BANKOFFSET(const uint32_t* texel) {
    const auto bank = reinterpret_cast<uintptr_t>(&SPR_WT);
    return static_cast<int32_t>((reinterpret_cast<uintptr_t>(texel) - bank) / sizeof *texel);
}

// The address of the bank's texel at offset at.
inline const char* COL_BANKAT(uint64_t at) {
    return reinterpret_cast<const char*>(&SPR_WT) + sizeof(uint32_t) * at;
}

#if defined(__x86_64__)
// The eight bank offsets in at, two to a general register: lanes 2k and 2k + 1 in pair[k],
// lane 2k in its low half. Four moves out of the vector, which cost less here than a store
// and eight loads of it.
[[gnu::always_inline]] inline __attribute__((target("avx2"))) void
COL_OFFSETPAIRS(__m256i at, uint64_t (&pair)[4]) {
    const __m128i lo = _mm256_castsi256_si128(at);
    const __m128i hi = _mm256_extracti128_si256(at, 1);
    pair[0] = static_cast<uint64_t>(_mm_cvtsi128_si64(lo));
    pair[1] = static_cast<uint64_t>(_mm_extract_epi64(lo, 1));
    pair[2] = static_cast<uint64_t>(_mm_cvtsi128_si64(hi));
    pair[3] = static_cast<uint64_t>(_mm_extract_epi64(hi, 1));
}
#endif

// The rows per block of texel pairs for columns of bounds b, from their largest step, or 0
// where a texture has a single row. Texel pairs: where a wall is magnified, a column's
// texture row moves on by less than one over a block of rows, so across the block it is
// the block's first texture row or the next, and each row picks one of two texels loaded
// once per block by comparing texPos with the second row's number. After rows - 1
// additions of at most the largest step, texPos has grown by at most 0.99 plus the
// roundings of those few additions (far below 0.01), so less than one.
int COL_PAIRROWS(const COL_BOUNDS& b);

// The rows per block of texel quads, as COL_PAIRROWS for four texture rows: across a block
// a column's texture row is one of the four from the block's first (clamped to H - 4), as
// texPos grows by at most 2.99 plus the roundings over the block. 0 where a texture has
// fewer than four rows.
int COL_QUADROWS(const COL_BOUNDS& b);

// The rows per block of texel octets, as COL_PAIRROWS for eight texture rows: across a
// block a column's texture row is one of the eight from the block's first (clamped to
// H - 8), as texPos grows by at most 6.99 plus the roundings over the block. 0 where a
// texture has fewer than eight rows.
int COL_OCTETROWS(const COL_BOUNDS& b);
