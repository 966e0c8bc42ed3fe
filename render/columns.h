// Column drawing: the frame's 400 planned columns drawn in two steps, the flat fills (rows
// that are ceiling or floor across a tile or the whole frame) and the tiles of sixteen.
#pragma once

#include "render/depth.h"
#include "render/plan.h"
#include "render/raycast.h"
#include "render/simd.h"
#include "render/tiles.h"

// A way of drawing the flat fills of the frame into s from its 400 plans: the rows that are
// ceiling (or floor) in every column, whole, and in each tile of sixteen columns the rows
// that are ceiling (or floor) in all sixteen. Puts each tile's bounds (COL_BOUNDSOF its
// sixteen plans) into tiles, for the tiles.
using COL_FLATSFN = void (*)(SYS_ROWS s, const COL_SPAN* span, COL_BOUNDS* tiles);

// The flat fills built for the baseline and for AVX-512: a 64-byte store as four 16-byte
// instructions or as one. The AVX-512 ones only where the processor has AVX-512.
void COL_FLATS_PORTABLE(SYS_ROWS s, const COL_SPAN* span, COL_BOUNDS* tiles);
void COL_FLATS_AVX512(SYS_ROWS s, const COL_SPAN* span, COL_BOUNDS* tiles);

// The flat fills' calls by level, counted in debug builds.
extern SIMD_COUNTS COL_FLATRUNS;

// Draws all 400 columns of the frame s from their plans: flats, then tile over all the tiles,
// with the bounds the flats put out. Advances each plan's texPos past its wall rows. The
// pixels are those DRAW_COLUMN gives column by column.
void DRAW_COLUMNS(SYS_ROWS s, COL_SPAN* span, COL_FLATSFN flats, COL_TILEFN tile);
