// AVX-512 depth buffer: the whole buffer written as aligned 64-byte stores, a store where
// two columns meet taking the end of one and the start of the next. Built only for x86-64.
#include "render/depth.h"

#if defined(__x86_64__)

#include "render/avx512.h"
#include "render/raycast.h"

#include <cassert>
#include <cstdint>
#include <immintrin.h>
#include <utility>

namespace {

// As in the AVX2 depth buffer, with blocks of 32 entries: 32 columns of 301 entries are
// exactly 301 blocks, so every block's columns and lanes are known when the code is built.
// The frame's last 16 columns are 150 blocks and a half, the half one 32-byte store.
constexpr int ZB_LANES = 32;
constexpr int ZB_ENTRIES = SYS_HEIGHT + 1;
constexpr int ZB_GROUP = 32;
constexpr int ZB_GROUPBLOCKS = ZB_GROUP * ZB_ENTRIES / ZB_LANES;
static_assert(ZB_GROUP * ZB_ENTRIES % ZB_LANES == 0 && SYS_WIDTH % (ZB_GROUP / 2) == 0);

typedef int16_t ZB_V32S __attribute__((vector_size(64)));

// The blocks of column j of a group from the group's first block: its first block, shared
// with column j - 1 unless the column starts one (its first lanes keep that column's depth
// prev), then its whole blocks.
template <int J>
[[gnu::always_inline]] COL_AVX512 inline void ZB_BLOCKS(__m512i* block, __m512i prev,
                                                        __m512i depth) {
    constexpr int first = J * ZB_ENTRIES;
    constexpr int shared = first % ZB_LANES;
    constexpr int end = (J + 1) * ZB_ENTRIES / ZB_LANES;
    int b = first / ZB_LANES;
    if constexpr (shared != 0) {
        constexpr ZB_V32S lane = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                  11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                  22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
        const auto before = reinterpret_cast<__m512i>(lane < static_cast<int16_t>(shared));
        // Bit by bit: before ? prev : depth.
        _mm512_store_si512(block + b, _mm512_ternarylogic_epi64(before, prev, depth, 0xCA));
        ++b;
    }
#pragma GCC unroll 20
    for (; b < end; ++b) _mm512_store_si512(block + b, depth);
}

template <int... J>
[[gnu::always_inline]] COL_AVX512 inline void ZB_GROUPOF(__m512i* block, const __m512i* depth,
                                                         std::integer_sequence<int, J...>) {
    (ZB_BLOCKS<J>(block, depth[J > 0 ? J - 1 : 0], depth[J]), ...);
}

// The depths of columns [c0, c0 + n) as vectors, and the largest distance so far in most.
COL_AVX512 inline void ZB_DEPTHSOF(const RC_RAYARRAYS& rays, int c0, int n, __m512i* depth,
                                   float& most) {
    for (int j = 0; j < n; ++j) {
        const float perpDist = rays.perpDist[c0 + j];
        depth[j] = _mm512_set1_epi16(static_cast<int16_t>(100 * perpDist));
        if (perpDist > most) most = perpDist;
    }
}

} // namespace

COL_AVX512 void ZB_ALL_AVX512(const RC_RAYARRAYS& rays) {
    SIMD_RAN(ZB_RUNS, SIMD_AVX512);
    assert(reinterpret_cast<uintptr_t>(ZBUFFER) % 64 == 0);
    auto* block = reinterpret_cast<__m512i*>(&ZBUFFER[0][0]);
    float most = 0;
    __m512i depth[ZB_GROUP];
    int c0 = 0;
    for (; c0 + ZB_GROUP <= SYS_WIDTH; c0 += ZB_GROUP, block += ZB_GROUPBLOCKS) {
        ZB_DEPTHSOF(rays, c0, ZB_GROUP, depth, most);
        ZB_GROUPOF(block, depth, std::make_integer_sequence<int, ZB_GROUP>{});
    }
    if (c0 < SYS_WIDTH) {
        // Half a group: its last column's final 16 entries end the buffer half a block on.
        constexpr int half = ZB_GROUP / 2;
        ZB_DEPTHSOF(rays, c0, half, depth, most);
        ZB_GROUPOF(block, depth, std::make_integer_sequence<int, half>{});
        _mm256_store_si256(reinterpret_cast<__m256i*>(block + half * ZB_ENTRIES / ZB_LANES),
                           _mm512_castsi512_si256(depth[half - 1]));
    }
    ZBUFFERMDW = most;
}

#endif
