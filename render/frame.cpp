// The frame: a small table of the ways of drawing it, checked against the processor once
// at start-up, and the frame drawn through the one picked.
#include "render/frame.h"

#include "render/columns.h"
#include "render/reference.h"
#include "world/camera.h"

#include <cassert>

namespace {

bool COL_HASAVX2() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

bool COL_HASAVX512() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    return COL_HASAVX2() && __builtin_cpu_supports("avx512f") != 0 &&
           __builtin_cpu_supports("avx512vl") != 0;
#else
    return false;
#endif
}

#if defined(__x86_64__)
constexpr RC_MARCHFN COL_AVX2MARCH = RC_CASTALL_AVX2;
constexpr COL_TILEFN COL_AVX2TILE = COL_TILE_AVX2;
constexpr ZB_DEPTHFN COL_AVX2DEPTH = ZB_ALL_AVX2;
constexpr COL_PLANFN COL_AVX2PLAN = COL_PLANALL_AVX2;
constexpr COL_TILEFN COL_AVX512TILE = COL_TILE_AVX512;
constexpr COL_PLANFN COL_AVX512PLAN = COL_PLANALL_AVX512;
#else
constexpr RC_MARCHFN COL_AVX2MARCH = nullptr;
constexpr COL_PLANFN COL_AVX2PLAN = nullptr;
constexpr ZB_DEPTHFN COL_AVX2DEPTH = nullptr;
constexpr COL_TILEFN COL_AVX2TILE = nullptr;
constexpr COL_TILEFN COL_AVX512TILE = nullptr;
constexpr COL_PLANFN COL_AVX512PLAN = nullptr;
#endif

} // namespace

const COL_VARIANT COL_VARIANTS[COL_KINDS] = {
    {"reference", nullptr, nullptr, nullptr, nullptr, true},
    {"portable", RC_CASTALL, COL_PLANALL, ZB_ALL, COL_TILE_PORTABLE, true},
    {"avx2", COL_AVX2MARCH, COL_AVX2PLAN, COL_AVX2DEPTH, COL_AVX2TILE, COL_HASAVX2()},
    // The AVX2 march and depth buffer, with plans sixteen columns at a time and tiles
    // whose texel quads and octets need AVX-512. The AVX2 march: sixteen rays to an
    // AVX-512 register, with mask registers for the steps, measured nearly twice as slow
    // (a compare into a mask and a masked add make a longer chain a step).
    {"avx512", COL_AVX2MARCH, COL_AVX512PLAN, COL_AVX2DEPTH, COL_AVX512TILE, COL_HASAVX512()},
};

COL_KIND COL_PICKED = [] {
    COL_KIND best = COL_REFERENCE;
    for (int k = 0; k < COL_KINDS; ++k) {
        if (COL_VARIANTS[k].runs) best = static_cast<COL_KIND>(k);
    }
    return best;
}();

void COL_USE(COL_KIND k) {
    assert(k >= 0 && k < COL_KINDS && COL_VARIANTS[k].runs);
    COL_PICKED = k;
}

void DRAW_RC(SYS_ROWS s) {
    const COL_VARIANT& v = COL_VARIANTS[COL_PICKED];
    if (v.tile == nullptr) {
        REF_DRAW(s);
        return;
    }
    v.march();
    v.depth(RC_RAYS);
    v.plan(RC_RAYS, CAM_X, CAM_Y, COL_SPANS);
    DRAW_COLUMNS(s, COL_SPANS, v.tile);
}
