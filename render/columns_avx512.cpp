// AVX-512 flat fills: the flat fills' code built for AVX-512, a 64-byte store as one
// instruction. Built only for x86-64; run only with AVX-512.
#include "render/columns.h"

#if defined(__x86_64__)

#include "render/flats.h"

__attribute__((target("avx2,avx512f,avx512vl"))) void
COL_FLATS_AVX512(SYS_ROWS s, const COL_SPAN* span, COL_BOUNDS* tiles) {
    SIMD_RAN(COL_FLATRUNS, SIMD_AVX512);
    COL_FLATSOF(s, span, tiles);
}

#endif
