// The AVX2 ray march: eight rays to a register, each lane exactly RC_CAST's loop, testing the
// grid only where the clearance table says a wall may be near. Built for x86-64 only.
#include "render/raycast.h"

#if defined(__x86_64__)

#include "world/camera.h"
#include "world/map.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace {

// The functions here are compiled for AVX2 one by one, so that nothing inline from a shared
// header is compiled for it (and picked by the linker for every processor); they run only
// where the processor has AVX2 (the march table, RC_MARCHES).
#define RC_AVX2 __attribute__((target("avx2")))

// SQRT3 of eight lanes, by its operations in its order.
[[gnu::always_inline]] inline RC_AVX2 __m256 RC_SQRT3X8(__m256 x) {
    const __m256 half = _mm256_mul_ps(_mm256_set1_ps(0.5f), x);
    const __m256i i = _mm256_sub_epi32(_mm256_set1_epi32(0x5F3759DF),
                                       _mm256_srli_epi32(_mm256_castps_si256(x), 1));
    __m256 y = _mm256_castsi256_ps(i);
    const __m256 hyy = _mm256_mul_ps(_mm256_mul_ps(half, y), y);
    y = _mm256_mul_ps(y, _mm256_sub_ps(_mm256_set1_ps(1.5f), hyy));
    return _mm256_div_ps(_mm256_set1_ps(1.0f), y);
}

// a where mask is all ones, else b.
[[gnu::always_inline]] inline RC_AVX2 __m256 RC_PICK(__m256 mask, __m256 a, __m256 b) {
    return _mm256_blendv_ps(b, a, mask);
}

// The first index of each lane's quadrant plane in RC_CLEAR (RC_QUADRANT).
[[gnu::always_inline]] inline RC_AVX2 __m256i RC_PLANES8(const RC_EIGHT& e) {
    return _mm256_or_si256(_mm256_and_si256(e.negX, _mm256_set1_epi32(2 * RC_PLANE)),
                           _mm256_and_si256(e.negY, _mm256_set1_epi32(RC_PLANE)));
}

} // namespace

RC_AVX2 void RC_AIM8(const float* cameraX, RC_EIGHT& e) {
    const float posX = CAM_X;
    const float posY = CAM_Y;
    const int32_t mapX0 = static_cast<int8_t>(static_cast<int>(posX));
    const int32_t mapY0 = static_cast<int8_t>(static_cast<int>(posY));
    // The march checks only that each index lies in RC_CLEAR, and the clearance table never
    // carries a ray past a wall: the camera's cell must lie inside the border walls (the
    // frame step keeps the camera in the open interior) for every ray to stop in the grid.
    assert(mapX0 >= 1 && mapX0 < MAP_SIZE - 1 && mapY0 >= 1 && mapY0 < MAP_SIZE - 1);
    const __m256 cx = _mm256_loadu_ps(cameraX);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 tiny = _mm256_set1_ps(0.00001f);
    __m256 rayDirX =
        _mm256_add_ps(_mm256_mul_ps(cx, _mm256_set1_ps(CAM_PLX)), _mm256_set1_ps(CAM_VX));
    __m256 rayDirY =
        _mm256_add_ps(_mm256_mul_ps(cx, _mm256_set1_ps(CAM_PLY)), _mm256_set1_ps(CAM_VY));
    rayDirY = RC_PICK(_mm256_cmp_ps(rayDirY, zero, _CMP_EQ_OQ), tiny, rayDirY);
    rayDirX = RC_PICK(_mm256_cmp_ps(rayDirX, zero, _CMP_EQ_OQ), tiny, rayDirX);

    const __m256 a = _mm256_mul_ps(rayDirX, rayDirX);
    const __m256 b = _mm256_mul_ps(rayDirY, rayDirY);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 deltaDistX = RC_SQRT3X8(_mm256_add_ps(one, _mm256_div_ps(b, a)));
    const __m256 deltaDistY = RC_SQRT3X8(_mm256_add_ps(one, _mm256_div_ps(a, b)));

    const __m256 negX = _mm256_cmp_ps(rayDirX, zero, _CMP_LT_OQ);
    const __m256 negY = _mm256_cmp_ps(rayDirY, zero, _CMP_LT_OQ);
    e.rayDirX = rayDirX;
    e.rayDirY = rayDirY;
    e.negX = _mm256_castps_si256(negX);
    e.negY = _mm256_castps_si256(negY);
    const float fromX0 = posX - static_cast<float>(mapX0);
    const float toX1 = static_cast<float>(mapX0 + 1) - posX;
    const float fromY0 = posY - static_cast<float>(mapY0);
    const float toY1 = static_cast<float>(mapY0 + 1) - posY;
    e.sideDistX = RC_PICK(negX, _mm256_mul_ps(_mm256_set1_ps(fromX0), deltaDistX),
                          _mm256_mul_ps(_mm256_set1_ps(toX1), deltaDistX));
    e.sideDistY = RC_PICK(negY, _mm256_mul_ps(_mm256_set1_ps(fromY0), deltaDistY),
                          _mm256_mul_ps(_mm256_set1_ps(toY1), deltaDistY));
    e.stepLenX = deltaDistX;
    e.stepLenY = deltaDistY;
    // The plane of quadrant 2 * negX + negY (RC_QUADRANT).
    e.cell = _mm256_add_epi32(RC_PLANES8(e), _mm256_set1_epi32(mapX0 * MAP_SIZE + mapY0));
    e.cellStepX =
        _mm256_blendv_epi8(_mm256_set1_epi32(MAP_SIZE), _mm256_set1_epi32(-MAP_SIZE), e.negX);
    e.cellStepY = _mm256_or_si256(e.negY, _mm256_set1_epi32(1));
    e.hitCell = _mm256_setzero_si256();
    e.side = _mm256_setzero_si256();
}

namespace {

// What a step changes: the side distances and the cell index. The march keeps them in a
// RC_CARRY of its own, in registers, and reads the rest from the group's RC_EIGHT.
struct RC_CARRY {
    __m256 sideDistX, sideDistY;
    __m256i cell;
};

// One step of the march for eight rays in lock step, without a test of the grid: each
// lane goes one cell in x where sideDistX < sideDistY (the strict comparison of the
// one-ray loop, so a tie goes in y) and adds that axis's length, else the same in y. A
// parked lane adds +0 and zero cell steps, which change nothing. Returns the x mask. An and
// and an add, as blends of both sums cost more here.
[[gnu::always_inline]] inline RC_AVX2 __m256 RC_STEP8(RC_CARRY& c, const RC_EIGHT& e) {
    const __m256 inX = _mm256_cmp_ps(c.sideDistX, c.sideDistY, _CMP_LT_OQ);
    c.sideDistX = _mm256_add_ps(c.sideDistX, _mm256_and_ps(e.stepLenX, inX));
    c.sideDistY = _mm256_add_ps(c.sideDistY, _mm256_andnot_ps(inX, e.stepLenY));
    c.cell = _mm256_add_epi32(
        c.cell, _mm256_blendv_epi8(e.cellStepY, e.cellStepX, _mm256_castps_si256(inX)));
    return inX;
}

// The clearance entries of the eight lanes' cells, as eight bytes in lane order, by scalar
// loads, which beat a gather here.
[[gnu::always_inline]] inline RC_AVX2 __m128i RC_ENTRIES8(__m256i cell) {
    alignas(32) uint32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), cell);
    uint64_t bytes = 0;
#pragma GCC unroll 8
    for (int l = 0; l < 8; ++l) {
        assert(at[l] <= static_cast<uint32_t>(RC_CLEARPARK));
        bytes |= static_cast<uint64_t>(RC_CLEAR[at[l]]) << (8 * l);
    }
    return _mm_cvtsi64_si128(static_cast<int64_t>(bytes));
}

// The smallest of the eight entries' low seven bits.
[[gnu::always_inline]] inline RC_AVX2 int RC_LEAST(__m128i entries) {
    const __m128i words = _mm_cvtepu8_epi16(_mm_and_si128(entries, _mm_set1_epi8(0x7F)));
    return _mm_cvtsi128_si32(_mm_minpos_epu16(words)) & 0xFFFF;
}

// The tested step: after RC_STEP8 (whose x mask is inX) and the lanes' entries, the lanes
// that stand on a wall stop there, across the axis of that step, and are parked. Returns
// the stopped lanes as bits.
[[gnu::always_inline]] inline RC_AVX2 unsigned RC_STOP8(RC_CARRY& c, RC_EIGHT& e, __m256 inX,
                                                        __m128i entries) {
    const unsigned met = static_cast<unsigned>(_mm_movemask_epi8(entries)) & 0xFF;
    // Most tested steps meet no wall, so the stop's work is skipped for them.
    if (met == 0) return 0;
    const __m256i bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i stopped =
        _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(met)), bits), bits);
    const __m256 kept = _mm256_castsi256_ps(_mm256_xor_si256(stopped, _mm256_set1_epi32(-1)));
    e.side = _mm256_or_si256(
        e.side, _mm256_and_si256(_mm256_andnot_si256(_mm256_castps_si256(inX), stopped),
                                 _mm256_set1_epi32(1)));
    e.hitCell = _mm256_or_si256(e.hitCell, _mm256_and_si256(stopped, c.cell));
    c.cell = _mm256_blendv_epi8(c.cell, _mm256_set1_epi32(RC_CLEARPARK), stopped);
    e.stepLenX = _mm256_and_ps(e.stepLenX, kept);
    e.stepLenY = _mm256_and_ps(e.stepLenY, kept);
    e.cellStepX = _mm256_andnot_si256(stopped, e.cellStepX);
    e.cellStepY = _mm256_andnot_si256(stopped, e.cellStepY);
    return met;
}

#ifndef NDEBUG
// Counts a skip of k steps for each lane still going (bits of going), by its quadrant.
RC_AVX2 void RC_COUNTSKIP(const RC_EIGHT& e, unsigned going, int k) {
    alignas(32) int32_t negX[8], negY[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(negX), e.negX);
    _mm256_store_si256(reinterpret_cast<__m256i*>(negY), e.negY);
    for (int l = 0; l < 8; ++l) {
        if ((going >> l & 1) != 0) ++RC_SKIPS[RC_QUADRANT(negX[l] != 0, negY[l] != 0)][k];
    }
}
#endif

// The march of G groups of eight rays side by side, so that their chains of additions
// overlap. All the groups' lanes take the same number of untested steps: the smallest
// clearance among their cells (a parked lane's is RC_SKIPMAX, a lane that has just met
// its wall is parked before it counts). By the clearance table none of these steps lands
// on a wall, so each lane's ray stops on the same step as RC_CAST's; the step after
// them is tested. Until every lane has met its wall.
template <int G> RC_AVX2 void RC_MARCH(RC_EIGHT* e) {
    unsigned going[G];
    RC_CARRY c[G];
    int k = RC_SKIPMAX;
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) {
        going[g] = 0xFF;
        c[g] = RC_CARRY{e[g].sideDistX, e[g].sideDistY, e[g].cell};
        k = std::min(k, RC_LEAST(RC_ENTRIES8(c[g].cell)));
    }
    for (;;) {
#ifndef NDEBUG
        for (int g = 0; g < G; ++g) RC_COUNTSKIP(e[g], going[g], k);
#endif
        for (int s = 0; s < k; ++s) {
#pragma GCC unroll 4
            for (int g = 0; g < G; ++g) RC_STEP8(c[g], e[g]);
        }
        unsigned any = 0;
        k = RC_SKIPMAX;
#pragma GCC unroll 4
        for (int g = 0; g < G; ++g) {
            const __m256 inX = RC_STEP8(c[g], e[g]);
            const __m128i entries = RC_ENTRIES8(c[g].cell);
            going[g] &= ~RC_STOP8(c[g], e[g], inX, entries);
            any |= going[g];
            // A lane that met its wall is now parked: its entry, which has RC_WALLBIT (the
            // top bit the blend reads), counts as the park's.
            k = std::min(k, RC_LEAST(_mm_blendv_epi8(entries, _mm_set1_epi8(RC_SKIPMAX), entries)));
        }
        if (any == 0) return;
    }
}

} // namespace

// Each field's eight lanes go to its array as one store (c0 is a multiple of 8, so the
// 32-bit fields' stores are aligned).
RC_AVX2 void RC_LAND8(const RC_EIGHT& e, int c0) {
    const __m256 posX = _mm256_set1_ps(CAM_X);
    const __m256 posY = _mm256_set1_ps(CAM_Y);
    const __m256i hit = _mm256_sub_epi32(e.hitCell, RC_PLANES8(e));
    // The cell's x and y from its flat index: the division of two exact small whole
    // numbers, correctly rounded, never reaches the next whole number.
    const __m256i mapX = _mm256_cvttps_epi32(
        _mm256_div_ps(_mm256_cvtepi32_ps(hit), _mm256_set1_ps(static_cast<float>(MAP_SIZE))));
    const __m256i mapY =
        _mm256_sub_epi32(hit, _mm256_mullo_epi32(mapX, _mm256_set1_epi32(MAP_SIZE)));
    const __m256i oneI = _mm256_set1_epi32(1);
    const __m256 fromX = _mm256_add_ps(_mm256_sub_ps(_mm256_cvtepi32_ps(mapX), posX),
                                       _mm256_cvtepi32_ps(_mm256_and_si256(e.negX, oneI)));
    const __m256 fromY = _mm256_add_ps(_mm256_sub_ps(_mm256_cvtepi32_ps(mapY), posY),
                                       _mm256_cvtepi32_ps(_mm256_and_si256(e.negY, oneI)));
    const __m256 onX = _mm256_castsi256_ps(_mm256_cmpeq_epi32(e.side, _mm256_setzero_si256()));
    __m256 perpDist =
        RC_PICK(onX, _mm256_div_ps(fromX, e.rayDirX), _mm256_div_ps(fromY, e.rayDirY));
    const __m256 floor = _mm256_set1_ps(0.001f);
    perpDist = RC_PICK(_mm256_cmp_ps(perpDist, floor, _CMP_LT_OQ), floor, perpDist);
    _mm256_store_si256(reinterpret_cast<__m256i*>(&RC_RAYS.side[c0]), e.side);
    _mm256_store_ps(&RC_RAYS.perpDist[c0], perpDist);
    _mm256_store_ps(&RC_RAYS.rayDirX[c0], e.rayDirX);
    _mm256_store_ps(&RC_RAYS.rayDirY[c0], e.rayDirY);
    // The cells' x and y as bytes (all below MAP_SIZE): packed to words and bytes within
    // each half, x of lanes 0 ... 3 and y of lanes 0 ... 3 in the low half's first eight
    // bytes, lanes 4 ... 7 in the high half's, then x and y of all eight gathered.
    const __m256i words = _mm256_packs_epi32(mapX, mapY);
    const __m256i bytes = _mm256_packs_epi16(words, words);
    const __m128i xy =
        _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&RC_RAYS.mapX[c0]), xy);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&RC_RAYS.mapY[c0]), _mm_unpackhi_epi64(xy, xy));
    // The wall characters, from the grid by the cells' flat indices.
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), hit);
    const uint8_t* const grid = &MAP_CGRID[0][0];
    uint64_t hits = 0;
#pragma GCC unroll 8
    for (int l = 0; l < 8; ++l) {
        assert(at[l] >= 0 && at[l] < RC_PLANE);
        hits |= static_cast<uint64_t>(grid[at[l]]) << (8 * l);
    }
    std::memcpy(&RC_RAYS.hit[c0], &hits, sizeof hits);
}

namespace {

// The groups of eight marched side by side: one leaves the chain of additions exposed, more
// make more lanes wait on the slowest.
constexpr int RC_GROUPS = 2;

} // namespace

RC_AVX2 void RC_CASTALL_AVX2() {
    SIMD_RAN(RC_RUNS, SIMD_AVX2);
    RC_GRIDFLAGS();
    CAM_PLANE();
    const float* const cameraX = RC_CAMERAXS();
    static_assert(RC_COLUMNS % (8 * RC_GROUPS) == 0);
    RC_EIGHT eight[RC_COLUMNS / 8];
    for (int g = 0; g < RC_COLUMNS / 8; ++g) RC_AIM8(&cameraX[8 * g], eight[g]);
    for (int g = 0; g < RC_COLUMNS / 8; g += RC_GROUPS) RC_MARCH<RC_GROUPS>(&eight[g]);
    for (int g = 0; g < RC_COLUMNS / 8; ++g) RC_LAND8(eight[g], 8 * g);
}

#undef RC_AVX2

#endif
