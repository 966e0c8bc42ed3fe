// The flat fills' code, inlined into one function per vector level (columns.cpp,
// columns_avx512.cpp), each built for its level: its 64-byte stores are one instruction
// with AVX-512, four with the baseline's SSE2.
#pragma once

#include "render/bitcast.h"
#include "render/tiles.h"
#include "world/map.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
// equal (black, white), which beats the stores on long runs, else 64-byte stores; one run
// where the rows lie end to end, else one per row.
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

[[maybe_unused]] inline bool COL_SAMEBOUNDS(const COL_BOUNDS& a, const COL_BOUNDS& b) {
    return a.minCeil == b.minCeil && a.maxCeil == b.maxCeil && a.minWall == b.minWall &&
           a.maxWall == b.maxWall && a.maxStep == b.maxStep && a.minH == b.minH;
}

// COL_BOUNDSOF the sixteen plans span[0 ... 15], through vectors where two plans fill a
// cache line (64-bit builds): the plans' 64-byte pairs min'd and max'd lane by lane, every
// field alike, and ceilEnd, wallEnd, step and H read out of the two halves (a step is never
// negative, so its bits order as its value does).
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

// The flat fills (COL_FLATSFN). The rows that are ceiling (or floor) in every column are
// filled whole; then, row by row, the runs of adjacent tiles whose sixteen columns are all
// ceiling (or floor) there, each run's pixels in order: the stores go through memory as a
// row lies, a whole cache line after another, not 64 bytes per row down each tile.
[[gnu::always_inline]] inline void COL_FLATSOF(SYS_ROWS s, const COL_SPAN* span,
                                               COL_BOUNDS* tiles) {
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
