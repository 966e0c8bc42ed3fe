// AVX2 column plans: eight columns at a time, the same single-precision operations in the
// same order as COL_PLAN, so the same plans bit for bit. Built only for x86-64.
#include "render/plan.h"

#if defined(__x86_64__)

#include "render/raycast.h"
#include "textures/bank.h"
#include "world/camera.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <immintrin.h>

namespace {

constexpr int COL_OCT = 8;
static_assert(COL_WIDTH % COL_OCT == 0);

// Each texture's W and H (bytes) by its index side * 26 + letter, as four 16-byte tables
// of each, every table in both halves of a register.
constexpr int COL_TABLES = 4;
static_assert(2 * SPR_LETTERS <= 16 * COL_TABLES);
struct COL_SIZETABLES {
    __m256i widthOf[COL_TABLES], heightOf[COL_TABLES];
};

[[gnu::always_inline]] inline __attribute__((target("avx2"))) COL_SIZETABLES COL_SIZETABLESOF() {
    alignas(16) uint8_t widths[16 * COL_TABLES] = {}, heights[16 * COL_TABLES] = {};
    for (int t = 0; t < 2 * SPR_LETTERS; ++t) {
        widths[t] = (&SPR_WT[0][0])[t].W;
        heights[t] = (&SPR_WT[0][0])[t].H;
    }
    COL_SIZETABLES tables;
    for (int q = 0; q < COL_TABLES; ++q) {
        tables.widthOf[q] = _mm256_broadcastsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(widths + 16 * q)));
        tables.heightOf[q] = _mm256_broadcastsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(heights + 16 * q)));
    }
    return tables;
}

// The sizes W and H of the eight lanes' textures t by byte shuffles of the tables: the
// index's low four bits pick the entry in each table and its value the table. Each lane's
// upper three index bytes have their top bit set, so they come out zero. Shuffles, as a
// gather costs more here.
[[gnu::always_inline]] inline __attribute__((target("avx2"))) void
COL_SIZES8(const COL_SIZETABLES& tables, __m256i t, __m256i& W, __m256i& H) {
    const __m256i index = _mm256_or_si256(t, _mm256_set1_epi32(static_cast<int>(0x80808000)));
    const __m256i inTable[COL_TABLES] = {
        _mm256_setzero_si256(), _mm256_cmpgt_epi32(t, _mm256_set1_epi32(15)),
        _mm256_cmpgt_epi32(t, _mm256_set1_epi32(31)), _mm256_cmpgt_epi32(t, _mm256_set1_epi32(47))};
    W = _mm256_shuffle_epi8(tables.widthOf[0], index);
    H = _mm256_shuffle_epi8(tables.heightOf[0], index);
    for (int q = 1; q < COL_TABLES; ++q) {
        W = _mm256_blendv_epi8(W, _mm256_shuffle_epi8(tables.widthOf[q], index), inTable[q]);
        H = _mm256_blendv_epi8(H, _mm256_shuffle_epi8(tables.heightOf[q], index), inTable[q]);
    }
}

// The texture column of each lane's wall, of textures W wide, as COL_PLAN takes it: wallX
// on the side's coordinate, mirrored where the wall faces +y or -x, clamped.
[[gnu::always_inline]] inline __attribute__((target("avx2"))) __m256i
COL_TEXX8(__m256i side, __m256 perp, __m256 rayDirX, __m256 rayDirY, float posX, float posY,
          __m256i W) {
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i zero = _mm256_setzero_si256();
    const __m256 zerof = _mm256_setzero_ps();
    const __m256i sideY = _mm256_cmpeq_epi32(side, one);
    const __m256i sideX = _mm256_cmpeq_epi32(side, zero);
    const __m256 ySide = _mm256_castsi256_ps(sideY);
    const __m256 pos = _mm256_blendv_ps(_mm256_set1_ps(posY), _mm256_set1_ps(posX), ySide);
    const __m256 dir = _mm256_blendv_ps(rayDirY, rayDirX, ySide);
    __m256 wallX = _mm256_add_ps(pos, _mm256_mul_ps(perp, dir));
    wallX = _mm256_sub_ps(wallX, _mm256_cvtepi32_ps(_mm256_cvttps_epi32(wallX)));
    __m256i texX = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(W), wallX));
    const __m256i mirror = _mm256_or_si256(
        _mm256_and_si256(sideY, _mm256_castps_si256(_mm256_cmp_ps(rayDirY, zerof, _CMP_GT_OQ))),
        _mm256_and_si256(sideX, _mm256_castps_si256(_mm256_cmp_ps(rayDirX, zerof, _CMP_LT_OQ))));
    const __m256i lastX = _mm256_sub_epi32(W, one);
    texX = _mm256_blendv_epi8(texX, _mm256_sub_epi32(lastX, texX), mirror);
    return _mm256_min_epi32(_mm256_max_epi32(texX, zero), lastX);
}

// The plans of the eight columns from c into span[c ... c + 7].
[[gnu::always_inline]] inline __attribute__((target("avx2"))) void
COL_PLAN8(const RC_RAYARRAYS& rays, int c, float posX, float posY, const COL_SIZETABLES& tables,
          COL_SPAN* span) {
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i zero = _mm256_setzero_si256();
    for ([[maybe_unused]] int k = 0; k < COL_OCT; ++k) {
        assert(rays.hit[c + k] == '[' || (rays.hit[c + k] >= 'A' && rays.hit[c + k] <= 'Z'));
        assert(rays.side[c + k] == 0 || rays.side[c + k] == 1);
    }
    // The eight rays' fields, each one load from its array (c is a multiple of 8).
    const __m256i side = _mm256_load_si256(reinterpret_cast<const __m256i*>(&rays.side[c]));
    const __m256 perp = _mm256_load_ps(&rays.perpDist[c]);
    // The texture of each lane (the first for the void block): its first word in the bank
    // and its size.
    const __m256i hit =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&rays.hit[c])));
    const __m256i isVoid = _mm256_cmpeq_epi32(hit, _mm256_set1_epi32('['));
    const __m256i t = _mm256_andnot_si256(
        isVoid, _mm256_add_epi32(_mm256_mullo_epi32(side, _mm256_set1_epi32(SPR_LETTERS)),
                                 _mm256_sub_epi32(hit, _mm256_set1_epi32('A'))));
    const __m256i word =
        _mm256_add_epi32(_mm256_mullo_epi32(t, _mm256_set1_epi32(COL_TEXWORDS)), one);
    __m256i W, H;
    COL_SIZES8(tables, t, W, H);

    const __m256i lineH = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_set1_ps(300.0f), perp));
    const __m256i lift = _mm256_cvttps_epi32(_mm256_mul_ps(
        _mm256_div_ps(_mm256_set1_ps(static_cast<float>(CAM_Z)), perp), _mm256_set1_ps(1.25f)));
    const __m256i start =
        _mm256_add_epi32(_mm256_sub_epi32(_mm256_set1_epi32(COL_HORIZON), lineH), lift);
    const __m256i top = _mm256_max_epi32(start, zero);
    const __m256i bottom =
        _mm256_min_epi32(_mm256_add_epi32(start, lineH), _mm256_set1_epi32(COL_HEIGHT - 1));
    const __m256i texX = COL_TEXX8(side, perp, _mm256_load_ps(&rays.rayDirX[c]),
                                   _mm256_load_ps(&rays.rayDirY[c]), posX, posY, W);
    const __m256i offset = _mm256_add_epi32(word, _mm256_slli_epi32(texX, 7));

    __m256 step =
        _mm256_div_ps(_mm256_cvtepi32_ps(H), _mm256_cvtepi32_ps(_mm256_add_epi32(lineH, one)));
    const __m256 above = _mm256_castsi256_ps(_mm256_cmpgt_epi32(zero, start));
    __m256 texPos = _mm256_and_ps(
        above, _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(zero, start)), step));
    __m256i ceilEnd = _mm256_min_epi32(top, _mm256_set1_epi32(COL_HEIGHT));
    __m256i wallEnd = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(bottom, one), ceilEnd),
                                       _mm256_set1_epi32(COL_HEIGHT));

    // The void block: no texture, rows split at the horizon.
    const __m256i horizon = _mm256_set1_epi32(COL_HORIZON + 1);
    ceilEnd = _mm256_blendv_epi8(ceilEnd, horizon, isVoid);
    wallEnd = _mm256_blendv_epi8(wallEnd, horizon, isVoid);
    const __m256i h = _mm256_andnot_si256(isVoid, H);
    texPos = _mm256_andnot_ps(_mm256_castsi256_ps(isVoid), texPos);
    step = _mm256_andnot_ps(_mm256_castsi256_ps(isVoid), step);
    COL_STORESPANS8(span + c, offset, isVoid, ceilEnd, wallEnd, h, texPos, step);
}

} // namespace

// Per column as COL_PLAN, operation for operation: lineH, lift and step by the same
// divisions, wallX by the same product and sum on the side's coordinate, the same
// truncations; choices made by blends instead of branches. The void block's lanes compute
// on the first texture and take the void plan at the end.
__attribute__((target("avx2"))) void COL_PLANALL_AVX2(const RC_RAYARRAYS& rays, float posX,
                                                      float posY, COL_SPAN* span) {
    SIMD_RAN(COL_PLANRUNS, SIMD_AVX2);
    const COL_SIZETABLES tables = COL_SIZETABLESOF();
    for (int c = 0; c < COL_WIDTH; c += COL_OCT) COL_PLAN8(rays, c, posX, posY, tables, span);
}

#endif
