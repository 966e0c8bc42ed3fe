// AVX2 depth buffer: the whole buffer written as aligned 32-byte stores, a store where two
// columns meet taking the end of one and the start of the next. Built only for x86-64.
#include "render/depth.h"

#if defined(__x86_64__)

#include "render/raycast.h"

#include <cassert>
#include <cstdint>
#include <immintrin.h>
#include <utility>

namespace {

// A column holds 301 entries, 602 bytes, so stores made column by column start and end
// inside 32-byte blocks and split cache lines. Taken as one run of 400 * 301 entries from
// its aligned start, the buffer is whole blocks of 16 entries; the block where one column
// ends holds the first entries of the next. As 301 = 18 * 16 + 13, sixteen columns are
// exactly 301 blocks, the same pattern of blocks from one group of sixteen to the next, so
// every block's columns and lanes are known when the code is built: the run of 301 stores
// of a group has no branch (a loop of 17 or 18 stores per column, exit mispredicted at
// every column, cost more than the split stores it saved).
constexpr int ZB_LANES = 16;
constexpr int ZB_ENTRIES = SYS_HEIGHT + 1;
constexpr int ZB_GROUP = 16;
constexpr int ZB_GROUPBLOCKS = ZB_GROUP * ZB_ENTRIES / ZB_LANES;
static_assert(ZB_GROUP * ZB_ENTRIES % ZB_LANES == 0 && SYS_WIDTH % ZB_GROUP == 0);

// The blocks of column j of a group from the group's first block: its first block, shared
// with column j - 1 unless the column starts one (its first lanes keep that column's depth
// prev), then its whole blocks. The block where it ends is the next column's first.
template <int J>
[[gnu::always_inline]] inline __attribute__((target("avx2"))) void
ZB_BLOCKS(__m256i* block, __m256i prev, __m256i depth) {
    constexpr int first = J * ZB_ENTRIES;
    constexpr int shared = first % ZB_LANES;
    constexpr int end = (J + 1) * ZB_ENTRIES / ZB_LANES;
    int b = first / ZB_LANES;
    if constexpr (shared != 0) {
        const __m256i lane =
            _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m256i before = _mm256_cmpgt_epi16(_mm256_set1_epi16(shared), lane);
        _mm256_store_si256(block + b, _mm256_blendv_epi8(depth, prev, before));
        ++b;
    }
#pragma GCC unroll 20
    for (; b < end; ++b) _mm256_store_si256(block + b, depth);
}

template <int... J>
[[gnu::always_inline]] inline __attribute__((target("avx2"))) void
ZB_GROUPOF(__m256i* block, const __m256i* depth, std::integer_sequence<int, J...>) {
    (ZB_BLOCKS<J>(block, depth[J > 0 ? J - 1 : 0], depth[J]), ...);
}

} // namespace

__attribute__((target("avx2"))) void ZB_ALL_AVX2(const RC_RAYARRAYS& rays) {
    SIMD_RAN(ZB_RUNS, SIMD_AVX2);
    assert(reinterpret_cast<uintptr_t>(ZBUFFER) % 32 == 0);
    auto* block = reinterpret_cast<__m256i*>(&ZBUFFER[0][0]);
    float most = 0;
    for (int c0 = 0; c0 < SYS_WIDTH; c0 += ZB_GROUP, block += ZB_GROUPBLOCKS) {
        __m256i depth[ZB_GROUP];
        for (int j = 0; j < ZB_GROUP; ++j) {
            const float perpDist = rays.perpDist[c0 + j];
            depth[j] = _mm256_set1_epi16(static_cast<int16_t>(100 * perpDist));
            if (perpDist > most) most = perpDist;
        }
        ZB_GROUPOF(block, depth, std::make_integer_sequence<int, ZB_GROUP>{});
    }
    ZBUFFERMDW = most;
}

#endif
