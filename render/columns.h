// Column drawing: the frame's 400 planned columns drawn in two steps, the flat fills (rows
// that are ceiling or floor across a tile or the whole frame) and the tiles of sixteen.
#pragma once

#include "render/depth.h"
#include "render/plan.h"
#include "render/raycast.h"
#include "render/tiles.h"

// The frame's columns go in tiles of sixteen, COL_TILES_N of them.
constexpr int COL_TILE = 16;
constexpr int COL_TILES_N = COL_WIDTH / COL_TILE;
static_assert(COL_WIDTH % COL_TILE == 0);

// The flat fills of the frame s from its 400 plans: the rows that are ceiling (or floor) in
// every column, whole, and in each tile of sixteen columns the rows that are ceiling (or
// floor) in all sixteen. Puts each tile's bounds (COL_BOUNDSOF its sixteen plans) into
// tiles, for COL_TILES.
void COL_FLATS(SYS_ROWS s, const COL_SPAN* span, COL_BOUNDS* tiles);

// The rest of each tile of sixteen columns, drawn through tile with the bounds COL_FLATS
// put in tiles: the rows from the tile's smallest ceilEnd to its largest wallEnd. Advances
// each plan's texPos past its wall rows.
void COL_TILES(SYS_ROWS s, COL_SPAN* span, const COL_BOUNDS* tiles, COL_TILEFN tile);

// Draws all 400 columns of the frame s from their plans: COL_FLATS, then COL_TILES. The
// pixels are those DRAW_COLUMN gives column by column.
void DRAW_COLUMNS(SYS_ROWS s, COL_SPAN* span, COL_TILEFN tile);
