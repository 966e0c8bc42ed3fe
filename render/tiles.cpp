// Portable tiles: sixteen adjacent columns drawn as two groups of eight and four, through
// the compiler's portable vector types, with texel pairs where the walls are magnified.
#include "render/tiles.h"

#include "render/bitcast.h"
#include "textures/bank.h"
#include "world/map.h"

#include <algorithm>
#include <cassert>
#include <cstring>

uint64_t COL_TILERUNS[SIMD_LEVELS];

namespace {

// Four adjacent columns side by side.
constexpr int COL_LANES = 4;
typedef float COL_V4F __attribute__((vector_size(16)));
typedef int32_t COL_V4I __attribute__((vector_size(16)));
typedef uint32_t COL_V4U __attribute__((vector_size(16)));
typedef uint32_t COL_V8U __attribute__((vector_size(32)));
// Four 32-bit bank offsets read two at a time: the vector's halves go to general registers
// whole, one move each, instead of through memory.
typedef uint64_t COL_V2U __attribute__((vector_size(16)));

// The texture rows of four columns at texPos, clamped to the rows below: the vector form
// of COL_TEXROW (texPos is never negative, so only the upper clamp can act).
COL_V4I COL_ROWS4(COL_V4F texPos, COL_V4F below) {
    return __builtin_convertvector(texPos < below ? texPos : below, COL_V4I);
}

// Rows [from, to) of column c in one colour.
void COL_FLAT(SYS_ROWS s, int c, int from, int to, uint32_t pixel) {
    assert(from >= 0 && to <= COL_HEIGHT);
    for (int r = from; r < to; ++r) s.pixels[r * s.stride + c] = pixel;
}

// Wall rows [from, to) of column c, one texPos addition per row.
void COL_WALL(SYS_ROWS s, int c, int from, int to, COL_SPAN& span) {
    assert(from >= 0 && to <= COL_HEIGHT && (from >= to || span.texel != nullptr));
    float texPos = span.texPos;
    for (int r = from; r < to; ++r) {
        s.pixels[r * s.stride + c] = span.texel[COL_TEXROW(texPos, span.H)];
        texPos = texPos + span.step;
    }
    span.texPos = texPos;
}

// Rows [from, to) of the eight columns from c0 in one colour, one row at a time.
void COL_FLAT8(SYS_ROWS s, int c0, int from, int to, uint32_t pixel) {
    COL_V8U fill;
    for (int l = 0; l < 8; ++l) fill[l] = pixel;
    for (int r = from; r < to; ++r) std::memcpy(&s.pixels[r * s.stride + c0], &fill, sizeof fill);
}

// Rows [from, to) of the four columns from c0 in one colour, one row at a time.
void COL_FLAT4(SYS_ROWS s, int c0, int from, int to, uint32_t pixel) {
    const COL_V4U fill = {pixel, pixel, pixel, pixel};
    for (int r = from; r < to; ++r) std::memcpy(&s.pixels[r * s.stride + c0], &fill, sizeof fill);
}

// Texel pairs (COL_PAIRROWS says why they are exact): both texels of each column loaded
// once per block of rows, each row picking one with no index and no load.
struct COL_PAIR {
    COL_V4U first;  // the texel at each column's first row
    COL_V4U change; // first ^ the texel at the next row
    COL_V4F next;   // the next row, as texPos reaches it
};

// The pairs of four columns at their current texPos. The first row is clamped to the
// texture's last but one (below), so both rows lie in the texture; where a column has
// reached its last row (texPos >= H - 1 >= next), its rows pick the second texel, which is
// that last row's, as the clamp of the single column gives. The pair is one 8-byte load:
// the two rows are adjacent in the texture column.
[[gnu::always_inline]] inline COL_PAIR COL_PAIRS(COL_V4F texPos, COL_V4F below, COL_V4I column) {
    const COL_V4I row = COL_ROWS4(texPos, below);
    const COL_V4I at = row + column;
    const COL_V2U offsets = BIT_CAST<COL_V2U>(at);
    uint64_t pair[COL_LANES];
    for (int k = 0; k < 2; ++k) {
        std::memcpy(&pair[2 * k], COL_BANKAT(offsets[k] & 0xFFFFFFFF), sizeof *pair);
        std::memcpy(&pair[2 * k + 1], COL_BANKAT(offsets[k] >> 32), sizeof *pair);
    }
    COL_V4U first, second;
    for (int l = 0; l < COL_LANES; ++l) {
        first[l] = static_cast<uint32_t>(pair[l]);
        second[l] = static_cast<uint32_t>(pair[l] >> 32);
    }
    return COL_PAIR{first, first ^ second, __builtin_convertvector(row, COL_V4F) + 1.0f};
}

// Whether each lane's texture row at texPos is the pair's first row or the next.
[[maybe_unused]] bool COL_INPAIR(COL_V4F texPos, COL_V4F last, const COL_PAIR& pair) {
    const COL_V4I row = COL_ROWS4(texPos, last);
    const COL_V4I next = __builtin_convertvector(pair.next, COL_V4I);
    for (int l = 0; l < COL_LANES; ++l) {
        if (row[l] != next[l] && row[l] != next[l] - 1) return false;
    }
    return true;
}

// The 4 * QUADS columns of a run of wall rows, four to a vector: loaded at its start,
// texPos written back at its end.
template <int QUADS> struct COL_QUADS {
    COL_V4F texPos[QUADS], step[QUADS], below[QUADS], last[QUADS];
    COL_V4I column[QUADS];
};

template <int QUADS> void COL_LOADQUADS(const COL_SPAN* span, COL_QUADS<QUADS>& q) {
    for (int k = 0; k < QUADS; ++k) {
        for (int l = 0; l < COL_LANES; ++l) {
            const COL_SPAN& lane = span[k * COL_LANES + l];
            q.texPos[k][l] = lane.texPos;
            q.step[k][l] = lane.step;
            q.below[k][l] = static_cast<float>(lane.H - 2);
            q.last[k][l] = static_cast<float>(lane.H - 1);
            q.column[k][l] = COL_BANKOFFSET(lane.texel);
        }
    }
}

template <int QUADS> void COL_STOREQUADS(const COL_QUADS<QUADS>& q, COL_SPAN* span) {
    for (int k = 0; k < QUADS; ++k) {
        for (int l = 0; l < COL_LANES; ++l) span[k * COL_LANES + l].texPos = q.texPos[k][l];
    }
}

// Wall rows [from, to) of the 4 * QUADS columns from c0 through texel pairs, in blocks of
// rows; each lane adds its step once per row, in order, as the single column does.
template <int QUADS>
void COL_WALLPAIRS(SYS_ROWS s, int c0, int from, int to, COL_SPAN* span, int rows) {
    COL_QUADS<QUADS> q;
    COL_LOADQUADS(span, q);
    uint32_t* out = &s.pixels[from * s.stride + c0];
    for (int r = from; r < to;) {
        COL_PAIR pair[QUADS];
#pragma GCC unroll 2
        for (int k = 0; k < QUADS; ++k) pair[k] = COL_PAIRS(q.texPos[k], q.below[k], q.column[k]);
        for (const int end = std::min(to, r + rows); r < end; ++r, out += s.stride) {
#pragma GCC unroll 2
            for (int k = 0; k < QUADS; ++k) {
                assert(COL_INPAIR(q.texPos[k], q.last[k], pair[k]));
                const COL_V4U pixel =
                    pair[k].first ^ (pair[k].change & (q.texPos[k] >= pair[k].next));
                std::memcpy(out + k * COL_LANES, &pixel, sizeof pixel);
                q.texPos[k] = q.texPos[k] + q.step[k];
            }
        }
    }
    COL_STOREQUADS(q, span);
}

// The texels at four texPos values (clamped to last) in four columns, given as offsets
// in the bank, into out[0 ... 3].
[[gnu::always_inline]] inline void COL_TEXELS(COL_V4F texPos, COL_V4F last, COL_V4I column,
                                              uint32_t* out) {
    const COL_V4I at = COL_ROWS4(texPos, last) + column;
    const COL_V2U offsets = BIT_CAST<COL_V2U>(at);
    for (int k = 0; k < 2; ++k) {
        std::memcpy(&out[2 * k], COL_BANKAT(offsets[k] & 0xFFFFFFFF), sizeof *out);
        std::memcpy(&out[2 * k + 1], COL_BANKAT(offsets[k] >> 32), sizeof *out);
    }
}

// Asks ahead for the texture rows that the next rows wall rows of the columns span[0 ...
// columns - 1] read: where walls are far, a column's rows lie several texels apart and
// every one is a new cache line.
void COL_PREFETCHROWS(const COL_SPAN* span, int columns, int rows) {
    for (int l = 0; l < columns; ++l) {
        const int first = static_cast<int>(span[l].texPos);
        const int end = std::min(
            span[l].H,
            static_cast<int>(span[l].texPos + static_cast<float>(rows) * span[l].step) + 1);
        for (int y = first; y < end; y += 64 / sizeof(uint32_t))
            __builtin_prefetch(span[l].texel + y);
    }
}

// Wall rows [from, to) of the 4 * QUADS columns from c0 row by row, a texel load per pixel;
// each lane adds its step once per row, in order, as the single column does.
template <int QUADS> void COL_WALLROWS(SYS_ROWS s, int c0, int from, int to, COL_SPAN* span) {
    COL_QUADS<QUADS> q;
    COL_LOADQUADS(span, q);
    COL_PREFETCHROWS(span, QUADS * COL_LANES, to - from);
    uint32_t* out = &s.pixels[from * s.stride + c0];
    for (int r = from; r < to; ++r, out += s.stride) {
#pragma GCC unroll 2
        for (int k = 0; k < QUADS; ++k) {
            COL_TEXELS(q.texPos[k], q.last[k], q.column[k], out + k * COL_LANES);
            q.texPos[k] = q.texPos[k] + q.step[k];
        }
    }
    COL_STOREQUADS(q, span);
}

// Wall rows [from, to) of the 4 * QUADS columns from c0, which are all in their wall run
// there: through texel pairs where the walls are magnified enough (blocks of three rows or
// more, where they pay), else row by row, a texel load per pixel.
constexpr int COL_PAIRMIN = 3;

template <int QUADS> void COL_WALLS(SYS_ROWS s, int c0, int from, int to, COL_SPAN* span) {
    if (from >= to) return;
    const int rows = COL_PAIRROWS(COL_BOUNDSOF(span, QUADS * COL_LANES));
    if (rows >= COL_PAIRMIN) {
        COL_WALLPAIRS<QUADS>(s, c0, from, to, span, rows);
    } else {
        COL_WALLROWS<QUADS>(s, c0, from, to, span);
    }
}

// The four columns from c0 above row split, which lies in all four walls: the ceiling
// from row ceilFrom, then the wall rows above split, column by column where the
// columns' runs differ, then four at a time.
void COL_TOP4(SYS_ROWS s, int c0, COL_SPAN* span, COL_BOUNDS b, int ceilFrom, int split) {
    COL_FLAT4(s, c0, ceilFrom, b.minCeil, MAP_CC);
    for (int l = 0; l < COL_LANES; ++l) COL_FLAT(s, c0 + l, b.minCeil, span[l].ceilEnd, MAP_CC);
    for (int l = 0; l < COL_LANES; ++l) COL_WALL(s, c0 + l, span[l].ceilEnd, b.maxCeil, span[l]);
    COL_WALLS<1>(s, c0, b.maxCeil, split, span);
}

// The four columns from c0 from row split down, to the floor's row floorTo.
void COL_BOTTOM4(SYS_ROWS s, int c0, COL_SPAN* span, COL_BOUNDS b, int split, int floorTo) {
    COL_WALLS<1>(s, c0, split, b.minWall, span);
    for (int l = 0; l < COL_LANES; ++l) COL_WALL(s, c0 + l, b.minWall, span[l].wallEnd, span[l]);
    for (int l = 0; l < COL_LANES; ++l) COL_FLAT(s, c0 + l, span[l].wallEnd, b.maxWall, MAP_FC);
    COL_FLAT4(s, c0, b.maxWall, floorTo, MAP_FC);
}

// Four adjacent columns, rows [ceilFrom, floorTo). The rows where all four are ceiling,
// all wall or all floor are drawn row by row across the four (one 16-byte store per row,
// the four texture chains overlapping); the few rows where the columns' runs differ are
// drawn column by column before and after. No row tests which run it is in.
void COL_DRAW4(SYS_ROWS s, int c0, COL_SPAN* span, int ceilFrom, int floorTo) {
    const COL_BOUNDS b = COL_BOUNDSOF(span, COL_LANES);
    if (b.maxCeil < b.minWall) {
        COL_TOP4(s, c0, span, b, ceilFrom, b.maxCeil);
        COL_BOTTOM4(s, c0, span, b, b.maxCeil, floorTo);
        return;
    }
    COL_FLAT4(s, c0, ceilFrom, b.minCeil, MAP_CC);
    for (int l = 0; l < COL_LANES; ++l) {
        COL_FLAT(s, c0 + l, b.minCeil, span[l].ceilEnd, MAP_CC);
        COL_WALL(s, c0 + l, span[l].ceilEnd, span[l].wallEnd, span[l]);
        COL_FLAT(s, c0 + l, span[l].wallEnd, b.maxWall, MAP_FC);
    }
    COL_FLAT4(s, c0, b.maxWall, floorTo, MAP_FC);
}

// Eight adjacent columns, rows [ceilFrom, floorTo): the wall rows common to all eight go
// eight at a time, so that two groups of four texture chains overlap; the rest as
// COL_DRAW4 draws them.
void COL_DRAW8(SYS_ROWS s, int c0, COL_SPAN* span, int ceilFrom, int floorTo) {
    const COL_BOUNDS left = COL_BOUNDSOF(span, COL_LANES);
    const COL_BOUNDS right = COL_BOUNDSOF(span + COL_LANES, COL_LANES);
    const int top = std::max(left.maxCeil, right.maxCeil);
    const int bottom = std::min(left.minWall, right.minWall);
    if (top >= bottom) {
        COL_DRAW4(s, c0, span, ceilFrom, floorTo);
        COL_DRAW4(s, c0 + COL_LANES, span + COL_LANES, ceilFrom, floorTo);
        return;
    }
    COL_TOP4(s, c0, span, left, ceilFrom, top);
    COL_TOP4(s, c0 + COL_LANES, span + COL_LANES, right, ceilFrom, top);
    COL_WALLS<2>(s, c0, top, bottom, span);
    COL_BOTTOM4(s, c0, span, left, bottom, floorTo);
    COL_BOTTOM4(s, c0 + COL_LANES, span + COL_LANES, right, bottom, floorTo);
}

// The rows per block over which no column's texPos grows by more than reach (plus the
// roundings), or 0 where a column's texture has fewer than texels rows.
int COL_BLOCKROWS(const COL_BOUNDS& b, int texels, float reach) {
    if (b.minH < texels) return 0;
    return 1 + static_cast<int>(reach / b.maxStep);
}

} // namespace

int COL_PAIRROWS(const COL_BOUNDS& b) {
    return COL_BLOCKROWS(b, 2, 0.99f);
}

int COL_QUADROWS(const COL_BOUNDS& b) {
    return COL_BLOCKROWS(b, 4, 2.99f);
}

int COL_OCTETROWS(const COL_BOUNDS& b) {
    return COL_BLOCKROWS(b, 8, 6.99f);
}

// Each tile as two groups of eight: the rows that are ceiling (or floor) in all eight as
// flat runs, the rest as COL_DRAW8 draws them.
void COL_TILE_PORTABLE(SYS_ROWS s, int c0, COL_SPAN* span, const COL_BOUNDS* tiles, int count) {
    SIMD_RAN(COL_TILERUNS, SIMD_PORTABLE);
    for (int t = 0; t < count; ++t, c0 += 4 * COL_LANES, span += 4 * COL_LANES) {
        for (int h = 0; h < 4 * COL_LANES; h += 2 * COL_LANES) {
            const COL_BOUNDS b = COL_BOUNDSOF(span + h, 2 * COL_LANES);
            COL_FLAT8(s, c0 + h, tiles[t].minCeil, b.minCeil, MAP_CC);
            COL_FLAT8(s, c0 + h, b.maxWall, tiles[t].maxWall, MAP_FC);
            COL_DRAW8(s, c0 + h, span + h, b.minCeil, b.maxWall);
        }
    }
}
