// The frame: the ways the renderer can draw it, the one picked once at start-up from the
// processor's features, and DRAW_RC, which draws the frame through it.
#pragma once

#include "render/depth.h"
#include "render/plan.h"
#include "render/raycast.h"
#include "render/tiles.h"

// The ways of drawing a frame, simplest first. All draw the same pixels, depths and
// largest distance; each after the reference is kept only while it is measurably faster
// than the one before it.
enum COL_KIND { COL_REFERENCE, COL_PORTABLE, COL_AVX2, COL_AVX512, COL_KINDS };

// A way of drawing the frame is four parts, each its own function: the ray march, the
// column plans, the depth buffer and the tiles of wall rows. The reference has none: it
// casts and draws one column at a time.
struct COL_VARIANT {
    const char* name;
    RC_MARCHFN march;
    COL_PLANFN plan;
    ZB_DEPTHFN depth;
    COL_TILEFN tile;
    // Whether this processor can run it.
    bool runs;
};

// The variants, indexed by COL_KIND.
extern const COL_VARIANT COL_VARIANTS[COL_KINDS];

// The variant DRAW_RC draws with: at start-up the most capable one the processor runs.
// Written only through COL_USE.
extern COL_KIND COL_PICKED;

// Has DRAW_RC draw with variant k, which must be one the processor runs. For tests and
// benchmarks.
void COL_USE(COL_KIND k);

// Draws one frame into the frame buffer s: the camera plane, the 400 rays and columns, the depth
// buffer and the frame's largest distance, through the picked variant.
void DRAW_RC(SYS_ROWS s);
