// AVX-512 code: the target its functions are built for, and the warnings GCC gives about its
// own intrinsics there. Included only by the files of AVX-512 variants, on x86-64.
#pragma once

#define COL_AVX512 __attribute__((target("avx2,avx512f,avx512vl")))

// GCC 12's own AVX-512 casts, inserts and conversions start from a register it leaves
// undefined on purpose, and then warn that it is (or may be) used uninitialized.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
