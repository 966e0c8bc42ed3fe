// Column drawing: each column reduced to a plan of three runs (ceiling, wall, floor), so no
// pixel tests which run it is in; whole rows filled where every column agrees.
#include "render/columns.h"

#include "world/map.h"

#include <algorithm>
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

} // namespace

// The rows that are ceiling (or floor) in every column are filled whole, then, tile by
// tile, the rows that are ceiling (or floor) in all sixteen columns of the tile, 64 bytes
// of a row at a time.
void COL_FLATS(const COL_SPAN* span, COL_BOUNDS* tiles) {
    const SYS_ROWS s = SYS_PIXELROWS();
    // The frame's bounds from its tiles' bounds: each plan is read once.
    int ceilRows = COL_HEIGHT, floorFrom = 0;
    for (int t = 0; t < COL_TILES_N; ++t) {
        tiles[t] = COL_BOUNDSOF(&span[t * COL_TILE], COL_TILE);
        ceilRows = std::min(ceilRows, tiles[t].minCeil);
        floorFrom = std::max(floorFrom, tiles[t].maxWall);
    }
    COL_FILLROWS(s, 0, ceilRows, MAP_CC);
    COL_FILLROWS(s, floorFrom, COL_HEIGHT, MAP_FC);
    for (int t = 0; t < COL_TILES_N; ++t) {
        const int t0 = t * COL_TILE;
        COL_FLAT16(s, t0, ceilRows, tiles[t].minCeil, MAP_CC);
        COL_FLAT16(s, t0, tiles[t].maxWall, floorFrom, MAP_FC);
    }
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
