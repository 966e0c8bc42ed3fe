// Column drawing: each column reduced to a plan of three runs (ceiling, wall, floor), so no
// pixel tests which run it is in; whole rows filled where every column agrees.
#include "render/columns.h"

#include "render/flats.h"

uint64_t COL_FLATRUNS[SIMD_LEVELS];

void COL_FLATS_PORTABLE(SYS_ROWS s, const COL_SPAN* span, COL_BOUNDS* tiles) {
    SIMD_RAN(COL_FLATRUNS, SIMD_PORTABLE);
    COL_FLATSOF(s, span, tiles);
}

// Each column's texPos starts where its plan puts it and adds its step once per wall row,
// in order, whichever way its rows are drawn, so every pixel is the one DRAW_COLUMN writes.
// The flat fills make the tiles' bounds; the two steps touch disjoint pixels.
void DRAW_COLUMNS(SYS_ROWS s, COL_SPAN* span, COL_FLATSFN flats, COL_TILEFN tile) {
    COL_BOUNDS tiles[COL_TILES_N];
    flats(s, span, tiles);
    tile(s, 0, span, tiles, COL_TILES_N);
}
