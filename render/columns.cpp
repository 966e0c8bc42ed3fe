// Column drawing: each column reduced to a plan of three runs (ceiling, wall, floor), so no
// pixel tests which run it is in; whole rows filled where every column agrees.
#include "render/columns.h"

#include "render/bitcast.h"
#include "world/map.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The flat fills are built once per instruction set, and the one for this processor is
// picked at start-up: 64-byte stores in one instruction with AVX-512, two with AVX2. The
// run loops below are inlined into each build, so that a run costs no call: against a call
// per run through a cloned store function (and its indirect jump), the flat fills took
// 1-15 % less time at the frame benchmark's poses, most at the wall cell, whose runs are
// the shortest (measured).
#if defined(__x86_64__) && defined(__SSE2__)
#define COL_FLATS_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define COL_FLATS_CLONES
#endif

// A cache line of pixels, and of plan fields read as integers.
typedef uint32_t COL_LINE __attribute__((vector_size(64)));
typedef int32_t COL_LINEI __attribute__((vector_size(64)));
constexpr int COL_LINEPIXELS = sizeof(COL_LINE) / sizeof(uint32_t);

// The pixels [out, end) in the colour of fill, at least sixteen: 64-byte stores at line
// addresses, so that a run writes its cache lines whole and in order, with one unaligned
// store at each end overlapping them.
[[gnu::always_inline]] inline void COL_RUN(uint32_t* out, uint32_t* end, const COL_LINE& fill) {
    assert(end - out >= COL_LINEPIXELS);
    std::memcpy(out, &fill, sizeof fill);
    // The first line address past out: at most sixteen pixels on, so no pixel is skipped.
    auto* at = reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(out) + sizeof fill) &
                                           ~uintptr_t{sizeof fill - 1});
    for (; at + COL_LINEPIXELS <= end; at += COL_LINEPIXELS) std::memcpy(at, &fill, sizeof fill);
    std::memcpy(end - COL_LINEPIXELS, &fill, sizeof fill);
}

// Whole rows [from, to) in the colour of fill: memset where the colour's four bytes are
// equal (black, white), else 64-byte stores; one run where the rows lie end to end, else
// one per row. With memset rather than 64-byte stores for such rows, the flat fills took
// 6-11 % less time in the open field and the enclosure, where over a hundred rows are flat
// in every column; rep stos for the runs of tiles, though, was slower than the stores, its
// start costing more than most runs (measured).
[[gnu::always_inline]] inline void COL_FILLROWS(SYS_ROWS s, int from, int to,
                                                const COL_LINE& fill) {
    assert(from >= 0 && to <= COL_HEIGHT);
    if (from >= to) return;
    const uint32_t pixel = fill[0];
    const bool bytes = pixel == (pixel & 0xFF) * 0x01010101u;
    const int count = s.stride == COL_WIDTH ? (to - from) * COL_WIDTH : COL_WIDTH;
    for (int r = from; r < to; r += count / COL_WIDTH) {
        uint32_t* const out = &s.pixels[r * s.stride];
        if (bytes) {
            std::memset(out, static_cast<int>(pixel & 0xFF), count * sizeof *out);
        } else {
            COL_RUN(out, out + count, fill);
        }
    }
}

// The flat runs of row r: across each run of adjacent tiles in tiles (bit t for tile t),
// their 16 columns each, in the colour of fill.
[[gnu::always_inline]] inline void COL_FLATROW(SYS_ROWS s, int r, uint32_t tiles,
                                               const COL_LINE& fill) {
    uint32_t* const row = &s.pixels[r * s.stride];
    while (tiles != 0) {
        const int first = std::countr_zero(tiles);
        const int count = std::countr_one(tiles >> first);
        COL_RUN(row + first * COL_TILE, row + (first + count) * COL_TILE, fill);
        tiles &= ~(((uint32_t{1} << count) - 1) << first);
    }
}

// COL_BOUNDSOF the sixteen plans span[0 ... 15], through vectors where two plans fill a
// cache line (64-bit builds): the plans' 64-byte pairs min'd and max'd lane by lane, every
// field alike, and ceilEnd, wallEnd, step and H read out of the two halves (a step is never
// negative, so its bits order as its value does). With the row tables
// below, 0.035-0.04 of the fill's time instead of the scalar loop's 0.08-0.09, 6-9 % of
// the flat fills (measured).
[[maybe_unused]] bool COL_SAMEBOUNDS(const COL_BOUNDS& a, const COL_BOUNDS& b) {
    return a.minCeil == b.minCeil && a.maxCeil == b.maxCeil && a.minWall == b.minWall &&
           a.maxWall == b.maxWall && a.maxStep == b.maxStep && a.minH == b.minH;
}

[[gnu::always_inline]] inline COL_BOUNDS COL_TILEBOUNDS(const COL_SPAN* span) {
    static_assert(COL_TILE % 2 == 0);
    if constexpr (2 * sizeof(COL_SPAN) == sizeof(COL_LINEI)) {
        constexpr int half = COL_LINEPIXELS / 2;
        constexpr int ceil = offsetof(COL_SPAN, ceilEnd) / sizeof(int32_t);
        constexpr int wall = offsetof(COL_SPAN, wallEnd) / sizeof(int32_t);
        constexpr int step = offsetof(COL_SPAN, step) / sizeof(int32_t);
        constexpr int H = offsetof(COL_SPAN, H) / sizeof(int32_t);
        COL_LINEI least, most;
        std::memcpy(&least, span, sizeof least);
        most = least;
        for (int l = 2; l < COL_TILE; l += 2) {
            COL_LINEI pair;
            std::memcpy(&pair, &span[l], sizeof pair);
            least = pair < least ? pair : least;
            most = pair > most ? pair : most;
        }
        const COL_BOUNDS b{std::min(least[ceil], least[half + ceil]),
                           std::max(most[ceil], most[half + ceil]),
                           std::min(least[wall], least[half + wall]),
                           std::max(most[wall], most[half + wall]),
                           BIT_CAST<float>(std::max(most[step], most[half + step])),
                           std::min(least[H], least[half + H])};
        assert(COL_SAMEBOUNDS(b, COL_BOUNDSOF(span, COL_TILE)));
        return b;
    } else {
        return COL_BOUNDSOF(span, COL_TILE);
    }
}

} // namespace

// The rows that are ceiling (or floor) in every column are filled whole; then, row by row,
// the runs of adjacent tiles whose sixteen columns are all ceiling (or floor) there, each
// run's pixels in order: the stores go through memory as a row lies, a whole cache line
// after another, not 64 bytes per row down each tile.
COL_FLATS_CLONES void COL_FLATS(SYS_ROWS s, const COL_SPAN* span, COL_BOUNDS* tiles) {
    static_assert(COL_TILES_N < 32);
    // The frame's bounds from its tiles' bounds: each plan is read once. ceilEnds[r] holds
    // the tiles whose common ceiling ends at row r, floorStarts[r] those whose common floor
    // starts there.
    uint32_t ceilEnds[COL_HEIGHT + 1] = {}, floorStarts[COL_HEIGHT + 1] = {};
    int ceilRows = COL_HEIGHT, floorFrom = 0, floorRows = COL_HEIGHT;
    for (int t = 0; t < COL_TILES_N; ++t) {
        tiles[t] = COL_TILEBOUNDS(&span[t * COL_TILE]);
        ceilEnds[tiles[t].minCeil] |= uint32_t{1} << t;
        floorStarts[tiles[t].maxWall] |= uint32_t{1} << t;
        ceilRows = std::min(ceilRows, tiles[t].minCeil);
        floorFrom = std::max(floorFrom, tiles[t].maxWall);
        floorRows = std::min(floorRows, tiles[t].maxWall);
    }
    COL_LINE ceilingFill, floorFill;
    for (int l = 0; l < COL_LINEPIXELS; ++l) {
        ceilingFill[l] = MAP_CC;
        floorFill[l] = MAP_FC;
    }
    COL_FILLROWS(s, 0, ceilRows, ceilingFill);
    uint32_t ceiling = (uint32_t{1} << COL_TILES_N) - 1;
    for (int r = ceilRows; (ceiling &= ~ceilEnds[r]) != 0; ++r)
        COL_FLATROW(s, r, ceiling, ceilingFill);
    uint32_t floor = 0;
    for (int r = floorRows; r < floorFrom; ++r)
        COL_FLATROW(s, r, floor |= floorStarts[r], floorFill);
    COL_FILLROWS(s, floorFrom, COL_HEIGHT, floorFill);
}

// The rows between each tile's flat ceiling and flat floor, through tile (which may draw
// two tiles at once).
// Each column's texPos starts where its plan puts it and adds its step once per wall row,
// in order, whichever way its rows are drawn, so every pixel is the one DRAW_COLUMN writes.
void COL_TILES(SYS_ROWS s, COL_SPAN* span, const COL_BOUNDS* tiles, COL_TILEFN tile) {
    tile(s, 0, span, tiles, COL_TILES_N);
}

// The flat fills make the tiles' bounds; the two steps touch disjoint pixels.
void DRAW_COLUMNS(SYS_ROWS s, COL_SPAN* span, COL_TILEFN tile) {
    COL_BOUNDS tiles[COL_TILES_N];
    COL_FLATS(s, span, tiles);
    COL_TILES(s, span, tiles, tile);
}
