// Vector instruction levels: the sets of kernels the renderer has, simplest first, and the
// debug counters that show which level's kernel ran.
#pragma once

#include <cstdint>

// Each level's kernels are built for it in files of their own and run only where the
// processor has it; a level lacking a kernel of a family keeps the one of the level below.
// The portable kernels are built for the target's baseline instruction set.
enum SIMD_LEVEL { SIMD_PORTABLE, SIMD_AVX2, SIMD_AVX512, SIMD_LEVELS };

// The levels' names, as the GRIDCASTER_SIMD setting takes them: "portable", "avx2",
// "avx512".
extern const char* const SIMD_NAMES[SIMD_LEVELS];

// Debug builds count each kernel's calls by level, one array per family, so that a test can
// show that a level's kernels run where they should, the portable ones included.
using SIMD_COUNTS = uint64_t[SIMD_LEVELS];

// Counts a call of a kernel of level l into its family's runs, in debug builds.
inline void SIMD_RAN([[maybe_unused]] SIMD_COUNTS& runs, [[maybe_unused]] SIMD_LEVEL l) {
#ifndef NDEBUG
    ++runs[l];
#endif
}
