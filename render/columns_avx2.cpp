// AVX2 flat fills: the flat fills' code built for AVX2, a 64-byte store as two instructions.
// Built only for x86-64; run only with AVX2.
#include "render/columns.h"

#if defined(__x86_64__)

#include "render/flats.h"

__attribute__((target("avx2"))) void COL_FLATS_AVX2(SYS_ROWS s, const COL_SPAN* span,
                                                    COL_BOUNDS* tiles) {
    SIMD_RAN(COL_FLATRUNS, SIMD_AVX2);
    COL_FLATSOF(s, span, tiles);
}

#endif
