// The frame: each kernel family's table by level, filled at start-up as far as the
// processor goes, the level in use, and the frame drawn through it.
#include "render/frame.h"

#include "world/camera.h"

#include <cassert>
#include <cstring>

const char* const SIMD_NAMES[SIMD_LEVELS] = {"portable", "avx2", "avx512"};

RC_MARCHFN RC_MARCHES[SIMD_LEVELS];
ZB_DEPTHFN ZB_DEPTHS[SIMD_LEVELS];
COL_PLANFN COL_PLANS[SIMD_LEVELS];
COL_FLATSFN COL_FLATFILLS[SIMD_LEVELS];
COL_TILEFN COL_TILERS[SIMD_LEVELS];

namespace {

// The highest level this processor has: AVX-512 needs its foundation and its 128- and
// 256-bit forms (AVX512VL) besides AVX2.
SIMD_LEVEL SIMD_PROCESSOR() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") == 0) return SIMD_PORTABLE;
    if (__builtin_cpu_supports("avx512f") == 0 || __builtin_cpu_supports("avx512vl") == 0)
        return SIMD_AVX2;
    return SIMD_AVX512;
#else
    return SIMD_PORTABLE;
#endif
}

// Sets entries [from, SIMD_LEVELS) of a table to fn, where a level has one.
template <typename FN> void SIMD_FROM(FN (&table)[SIMD_LEVELS], SIMD_LEVEL from, FN fn) {
    if (fn == nullptr) return;
    for (int l = from; l < SIMD_LEVELS; ++l) table[l] = fn;
}

// Fills the tables level by level up to best, returning best.
SIMD_LEVEL SIMD_FILL(SIMD_LEVEL best) {
    SIMD_FROM(RC_MARCHES, SIMD_PORTABLE, RC_CASTALL);
    SIMD_FROM(ZB_DEPTHS, SIMD_PORTABLE, ZB_ALL);
    SIMD_FROM(COL_PLANS, SIMD_PORTABLE, COL_PLANALL);
    SIMD_FROM(COL_FLATFILLS, SIMD_PORTABLE, COL_FLATS_PORTABLE);
    SIMD_FROM(COL_TILERS, SIMD_PORTABLE, COL_TILE_PORTABLE);
#if defined(__x86_64__)
    if (best >= SIMD_AVX2) {
        SIMD_FROM(RC_MARCHES, SIMD_AVX2, RC_CASTALL_AVX2);
        SIMD_FROM(ZB_DEPTHS, SIMD_AVX2, ZB_ALL_AVX2);
        SIMD_FROM(COL_PLANS, SIMD_AVX2, COL_PLANALL_AVX2);
        SIMD_FROM(COL_TILERS, SIMD_AVX2, COL_TILE_AVX2);
    }
    // The depth buffer keeps its AVX2 kernel. The flat fills have none for
    // AVX2: built for it, they took longer than the portable ones at every pose.
    if (best >= SIMD_AVX512) {
        SIMD_FROM(RC_MARCHES, SIMD_AVX512, RC_CASTALL_AVX512);
        SIMD_FROM(COL_PLANS, SIMD_AVX512, COL_PLANALL_AVX512);
        SIMD_FROM(COL_FLATFILLS, SIMD_AVX512, COL_FLATS_AVX512);
        SIMD_FROM(COL_TILERS, SIMD_AVX512, COL_TILE_AVX512);
    }
#endif
    return best;
}

} // namespace

const SIMD_LEVEL SIMD_BEST = SIMD_FILL(SIMD_PROCESSOR());
SIMD_LEVEL SIMD_USED = SIMD_BEST;

SIMD_LEVEL SIMD_USE(SIMD_LEVEL l) {
    assert(l >= 0 && l < SIMD_LEVELS);
    SIMD_USED = l < SIMD_BEST ? l : SIMD_BEST;
    return SIMD_USED;
}

SIMD_LEVEL SIMD_NAMED(const char* name) {
    for (int l = 0; l < SIMD_LEVELS; ++l) {
        if (std::strcmp(name, SIMD_NAMES[l]) == 0) return static_cast<SIMD_LEVEL>(l);
    }
    return SIMD_LEVELS;
}

SIMD_KERNELS SIMD_AT(SIMD_LEVEL l) {
    assert(l >= 0 && l < SIMD_LEVELS);
    return SIMD_KERNELS{RC_MARCHES[l], ZB_DEPTHS[l], COL_PLANS[l], COL_FLATFILLS[l], COL_TILERS[l]};
}

void DRAW_WITH(SYS_ROWS s, const SIMD_KERNELS& k) {
    k.march();
    k.depth(RC_RAYS);
    k.plan(RC_RAYS, CAM_X, CAM_Y, COL_SPANS);
    DRAW_COLUMNS(s, COL_SPANS, k.flats, k.tile);
}

void DRAW_RC(SYS_ROWS s) {
    DRAW_WITH(s, SIMD_AT(SIMD_USED));
}
