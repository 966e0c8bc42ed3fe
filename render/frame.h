// The frame: a table of kernels per family (march, depth, plan, flat fills, tiles) by
// vector level, filled once at start-up from the processor's features; the level in use;
// and DRAW_RC, which draws the frame through that level's kernels.
#pragma once

#include "render/columns.h"
#include "render/depth.h"
#include "render/plan.h"
#include "render/raycast.h"
#include "render/simd.h"
#include "render/tiles.h"

// The tables, entry l the kernel level l draws with. At start-up every entry gets the
// portable kernel, then, where the processor has AVX2, the entries from SIMD_AVX2 up get
// the AVX2 kernels a family has, then likewise for AVX-512. So an entry of a level lacking
// a family's kernel, or of a level the processor lacks, holds the next one below.
extern RC_MARCHFN RC_MARCHES[SIMD_LEVELS];
extern ZB_DEPTHFN ZB_DEPTHS[SIMD_LEVELS];
extern COL_PLANFN COL_PLANS[SIMD_LEVELS];
extern COL_FLATSFN COL_FLATFILLS[SIMD_LEVELS];
extern COL_TILEFN COL_TILERS[SIMD_LEVELS];

// The highest level the processor runs.
extern const SIMD_LEVEL SIMD_BEST;

// The level DRAW_RC draws with: SIMD_BEST at start-up. Written only through SIMD_USE.
extern SIMD_LEVEL SIMD_USED;

// Has DRAW_RC draw with level l, or with SIMD_BEST where l is above it. Returns the level
// it draws with from now on.
SIMD_LEVEL SIMD_USE(SIMD_LEVEL l);

// The level whose name (SIMD_NAMES) is name, or SIMD_LEVELS where none is.
SIMD_LEVEL SIMD_NAMED(const char* name);

// One kernel of each family: what a frame is drawn with.
struct SIMD_KERNELS {
    RC_MARCHFN march;
    ZB_DEPTHFN depth;
    COL_PLANFN plan;
    COL_FLATSFN flats;
    COL_TILEFN tile;
};

// The kernels of level l, each family's table entry l.
SIMD_KERNELS SIMD_AT(SIMD_LEVEL l);

// Draws one frame into the frame buffer s through kernels k: the camera plane and the 400 rays,
// the depth buffer and the frame's largest distance, the plans, the flat fills and the
// tiles.
void DRAW_WITH(SYS_ROWS s, const SIMD_KERNELS& k);

// The same through the kernels of SIMD_USED.
void DRAW_RC(SYS_ROWS s);
