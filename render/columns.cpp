// Column drawing: each column reduced to a plan of three runs (ceiling, wall, floor), so no
// pixel tests which run it is in; whole rows filled where every column agrees.
#include "render/columns.h"

#include "world/map.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

namespace {

// Whole rows [from, to) in one colour: contiguous stores, or memset where the colour's
// four bytes are equal (black, white).
void COL_FILLROWS(SYS_ROWS s, int from, int to, uint32_t pixel) {
    assert(from >= 0 && to <= COL_HEIGHT);
    if (from >= to) return;
    const bool bytes = pixel == (pixel & 0xFF) * 0x01010101u;
    const int count = s.stride == COL_WIDTH ? (to - from) * COL_WIDTH : COL_WIDTH;
    for (int r = from; r < to; r += count / COL_WIDTH) {
        uint32_t* out = &s.pixels[r * s.stride];
        if (bytes) {
            std::memset(out, static_cast<int>(pixel & 0xFF), count * sizeof *out);
        } else {
            std::fill_n(out, count, pixel);
        }
    }
}

// The flat runs of row r: across each run of adjacent tiles in tiles (bit t for tile t),
// their 16 columns each, in one colour.
void COL_FLATROW(SYS_ROWS s, int r, uint32_t tiles, uint32_t pixel) {
    uint32_t* const row = &s.pixels[r * s.stride];
    while (tiles != 0) {
        const int first = std::countr_zero(tiles);
        const int count = std::countr_one(tiles >> first);
        COL_FLATRUN(row + first * COL_TILE, count * COL_TILE, pixel);
        tiles &= ~(((uint32_t{1} << count) - 1) << first);
    }
}

} // namespace

// The rows that are ceiling (or floor) in every column are filled whole; then, row by row,
// the runs of adjacent tiles whose sixteen columns are all ceiling (or floor) there, each
// run's pixels in order: the stores go through memory as a row lies, a whole cache line
// after another, not 64 bytes per row down each tile.
void COL_FLATS(const COL_SPAN* span, COL_BOUNDS* tiles) {
    static_assert(COL_TILES_N < 32);
    const SYS_ROWS s = SYS_PIXELROWS();
    // The frame's bounds from its tiles' bounds: each plan is read once. ceilEnds[r] holds
    // the tiles whose common ceiling ends at row r, floorStarts[r] those whose common floor
    // starts there.
    uint32_t ceilEnds[COL_HEIGHT + 1] = {}, floorStarts[COL_HEIGHT + 1] = {};
    int ceilRows = COL_HEIGHT, floorFrom = 0, floorRows = COL_HEIGHT;
    for (int t = 0; t < COL_TILES_N; ++t) {
        tiles[t] = COL_BOUNDSOF(&span[t * COL_TILE], COL_TILE);
        ceilEnds[tiles[t].minCeil] |= uint32_t{1} << t;
        floorStarts[tiles[t].maxWall] |= uint32_t{1} << t;
        ceilRows = std::min(ceilRows, tiles[t].minCeil);
        floorFrom = std::max(floorFrom, tiles[t].maxWall);
        floorRows = std::min(floorRows, tiles[t].maxWall);
    }
    COL_FILLROWS(s, 0, ceilRows, MAP_CC);
    COL_FILLROWS(s, floorFrom, COL_HEIGHT, MAP_FC);
    uint32_t ceiling = (uint32_t{1} << COL_TILES_N) - 1;
    for (int r = ceilRows; (ceiling &= ~ceilEnds[r]) != 0; ++r) COL_FLATROW(s, r, ceiling, MAP_CC);
    uint32_t floor = 0;
    for (int r = floorRows; r < floorFrom; ++r) COL_FLATROW(s, r, floor |= floorStarts[r], MAP_FC);
}

// Tile by tile, the rows between the tile's flat ceiling and flat floor, through tile.
// Each column's texPos starts where its plan puts it and adds its step once per wall row,
// in order, whichever way its rows are drawn, so every pixel is the one DRAW_COLUMN writes.
void COL_TILES(COL_SPAN* span, const COL_BOUNDS* tiles, COL_TILEFN tile) {
    const SYS_ROWS s = SYS_PIXELROWS();
    for (int t = 0; t < COL_TILES_N; ++t) {
        const int t0 = t * COL_TILE;
        tile(s, t0, &span[t0], tiles[t].minCeil, tiles[t].maxWall);
    }
}

// The two steps touch disjoint pixels, so their order does not matter to the picture.
void DRAW_COLUMNS(COL_SPAN* span, COL_TILEFN tile) {
    COL_BOUNDS tiles[COL_TILES_N];
    COL_FLATS(span, tiles);
    COL_TILES(span, tiles, tile);
}
