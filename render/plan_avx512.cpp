// AVX-512 column plans: sixteen columns at a time, the same single-precision operations in
// the same order as COL_PLAN, so the same plans bit for bit. Built only for x86-64.
#include "render/plan.h"

#if defined(__x86_64__)

#include "render/avx512.h"
#include "render/raycast.h"
#include "textures/bank.h"
#include "world/camera.h"

#include <cassert>
#include <cstdint>
#include <immintrin.h>

namespace {

// Turns the rays' arrays into COL_SPAN records, a batch of columns per pass of one loop. The
// texture sizes are copied from SPR_WT into lookup tables once per call. Each pass then picks a
// texture per lane, works out the rows of the wall slice, the texture column and the texture step,
// and overwrites the void lanes last. Fields stay in separate registers until two calls of
// COL_STORESPANS8 interleave them into records. No pass depends on an earlier one.
constexpr int COL_HEX = 16;
// The loop has no tail for leftover columns; 400 columns make exactly 25 passes.
static_assert(COL_WIDTH % COL_HEX == 0);

// The upper eight lanes of a register of sixteen.
COL_AVX512 inline __m256i COL_HIGH(__m512i v) {
    return _mm512_extracti64x4_epi64(v, 1);
}

COL_AVX512 inline __m256 COL_HIGH(__m512 v) {
    // Goes through the integer extract because the direct extract of eight floats needs AVX-512DQ,
    // which callers are not required to have.
    return _mm256_castsi256_ps(_mm512_extracti64x4_epi64(_mm512_castps_si512(v), 1));
}

// Each texture's W and H by its index side * 26 + letter, 64 entries in four registers.
struct COL_SIZETABLES {
    __m512i widthOf[4], heightOf[4];
};

[[gnu::always_inline]] inline COL_AVX512 COL_SIZETABLES COL_SIZETABLESOF() {
    static_assert(2 * SPR_LETTERS <= 64);
    alignas(64) int32_t widths[64] = {}, heights[64] = {};
    for (int t = 0; t < 2 * SPR_LETTERS; ++t) {
        widths[t] = (&SPR_WT[0][0])[t].W;
        heights[t] = (&SPR_WT[0][0])[t].H;
    }
    COL_SIZETABLES tables;
    for (int q = 0; q < 4; ++q) {
        tables.widthOf[q] = _mm512_load_si512(widths + 16 * q);
        tables.heightOf[q] = _mm512_load_si512(heights + 16 * q);
    }
    return tables;
}

// The texture column of each lane's wall, of textures W wide, as COL_PLAN takes it: wallX
// on the side's coordinate, mirrored where the wall faces +y or -x, clamped.
[[gnu::always_inline]] inline COL_AVX512 __m512i COL_TEXX16(__m512i side, __m512 perp,
                                                            __m512 rayDirX, __m512 rayDirY,
                                                            float posX, float posY, __m512i W) {
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i zero = _mm512_setzero_si512();
    const __m512 zerof = _mm512_setzero_ps();
    const __mmask16 sideY = _mm512_cmpeq_epi32_mask(side, one);
    const __mmask16 sideX = _mm512_cmpeq_epi32_mask(side, zero);
    const __m512 pos = _mm512_mask_blend_ps(sideY, _mm512_set1_ps(posY), _mm512_set1_ps(posX));
    const __m512 dir = _mm512_mask_blend_ps(sideY, rayDirY, rayDirX);
    __m512 wallX = _mm512_add_ps(pos, _mm512_mul_ps(perp, dir));
    wallX = _mm512_sub_ps(wallX, _mm512_cvtepi32_ps(_mm512_cvttps_epi32(wallX)));
    __m512i texX = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(W), wallX));
    const __mmask16 mirror = (sideY & _mm512_cmp_ps_mask(rayDirY, zerof, _CMP_GT_OQ)) |
                             (sideX & _mm512_cmp_ps_mask(rayDirX, zerof, _CMP_LT_OQ));
    const __m512i lastX = _mm512_sub_epi32(W, one);
    texX = _mm512_mask_sub_epi32(texX, mirror, lastX, texX);
    return _mm512_min_epi32(_mm512_max_epi32(texX, zero), lastX);
}

// The plans of the sixteen columns from c into span[c ... c + 15].
[[gnu::always_inline]] inline COL_AVX512 void COL_PLAN16(const RC_RAYARRAYS& rays, int c,
                                                         float posX, float posY,
                                                         const COL_SIZETABLES& tables,
                                                         COL_SPAN* span) {
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i zero = _mm512_setzero_si512();
    for ([[maybe_unused]] int k = 0; k < COL_HEX; ++k) {
        assert(rays.hit[c + k] == '[' || (rays.hit[c + k] >= 'A' && rays.hit[c + k] <= 'Z'));
        assert(rays.side[c + k] == 0 || rays.side[c + k] == 1);
    }
    const __m512i side = _mm512_loadu_si512(&rays.side[c]);
    const __m512 perp = _mm512_loadu_ps(&rays.perpDist[c]);
    const __m512i hit =
        _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&rays.hit[c])));
    const __mmask16 isVoid = _mm512_cmpeq_epi32_mask(hit, _mm512_set1_epi32('['));
    const __m512i t = _mm512_maskz_add_epi32(
        static_cast<__mmask16>(~isVoid), _mm512_mullo_epi32(side, _mm512_set1_epi32(SPR_LETTERS)),
        _mm512_sub_epi32(hit, _mm512_set1_epi32('A')));
    const __m512i word =
        _mm512_add_epi32(_mm512_mullo_epi32(t, _mm512_set1_epi32(COL_TEXWORDS)), one);
    const __mmask16 upper = _mm512_cmpgt_epi32_mask(t, _mm512_set1_epi32(31));
    const __m512i W = _mm512_mask_blend_epi32(
        upper, _mm512_permutex2var_epi32(tables.widthOf[0], t, tables.widthOf[1]),
        _mm512_permutex2var_epi32(tables.widthOf[2], t, tables.widthOf[3]));
    const __m512i H = _mm512_mask_blend_epi32(
        upper, _mm512_permutex2var_epi32(tables.heightOf[0], t, tables.heightOf[1]),
        _mm512_permutex2var_epi32(tables.heightOf[2], t, tables.heightOf[3]));

    const __m512i lineH = _mm512_cvttps_epi32(_mm512_div_ps(_mm512_set1_ps(300.0f), perp));
    const __m512i lift = _mm512_cvttps_epi32(_mm512_mul_ps(
        _mm512_div_ps(_mm512_set1_ps(static_cast<float>(CAM_Z)), perp), _mm512_set1_ps(1.25f)));
    const __m512i start =
        _mm512_add_epi32(_mm512_sub_epi32(_mm512_set1_epi32(COL_HORIZON), lineH), lift);
    const __m512i top = _mm512_max_epi32(start, zero);
    const __m512i bottom =
        _mm512_min_epi32(_mm512_add_epi32(start, lineH), _mm512_set1_epi32(COL_HEIGHT - 1));
    const __m512i texX = COL_TEXX16(side, perp, _mm512_loadu_ps(&rays.rayDirX[c]),
                                    _mm512_loadu_ps(&rays.rayDirY[c]), posX, posY, W);
    const __m512i offset = _mm512_add_epi32(word, _mm512_slli_epi32(texX, 7));

    __m512 step =
        _mm512_div_ps(_mm512_cvtepi32_ps(H), _mm512_cvtepi32_ps(_mm512_add_epi32(lineH, one)));
    const __mmask16 above = _mm512_cmpgt_epi32_mask(zero, start);
    __m512 texPos =
        _mm512_maskz_mul_ps(above, _mm512_cvtepi32_ps(_mm512_sub_epi32(zero, start)), step);
    __m512i ceilEnd = _mm512_min_epi32(top, _mm512_set1_epi32(COL_HEIGHT));
    __m512i wallEnd = _mm512_min_epi32(_mm512_max_epi32(_mm512_add_epi32(bottom, one), ceilEnd),
                                       _mm512_set1_epi32(COL_HEIGHT));

    // The void block: no texture, rows split at the horizon.
    const __m512i horizon = _mm512_set1_epi32(COL_HORIZON + 1);
    ceilEnd = _mm512_mask_blend_epi32(isVoid, ceilEnd, horizon);
    wallEnd = _mm512_mask_blend_epi32(isVoid, wallEnd, horizon);
    const __mmask16 textured = static_cast<__mmask16>(~isVoid);
    const __m512i h = _mm512_maskz_mov_epi32(textured, H);
    texPos = _mm512_maskz_mov_ps(textured, texPos);
    step = _mm512_maskz_mov_ps(textured, step);
    const __m512i voids = _mm512_maskz_mov_epi32(isVoid, _mm512_set1_epi32(-1));
    COL_STORESPANS8(span + c, _mm512_castsi512_si256(offset), _mm512_castsi512_si256(voids),
                    _mm512_castsi512_si256(ceilEnd), _mm512_castsi512_si256(wallEnd),
                    _mm512_castsi512_si256(h), _mm512_castps512_ps256(texPos),
                    _mm512_castps512_ps256(step));
    COL_STORESPANS8(span + c + 8, COL_HIGH(offset), COL_HIGH(voids), COL_HIGH(ceilEnd),
                    COL_HIGH(wallEnd), COL_HIGH(h), COL_HIGH(texPos), COL_HIGH(step));
}

} // namespace

// Per column as COL_PLAN, operation for operation, as the AVX2 plans do it, sixteen lanes
// to a register and the choices made by mask registers. Each texture's W and H come out of
// a table of 64 entries in four registers, by two permutes of 32 entries and a blend,
// where the AVX2 plans shuffle four tables of bytes.
COL_AVX512 void COL_PLANALL_AVX512(const RC_RAYARRAYS& rays, float posX, float posY,
                                   COL_SPAN* span) {
    SIMD_RAN(COL_PLANRUNS, SIMD_AVX512);
    const COL_SIZETABLES tables = COL_SIZETABLESOF();
    for (int c = 0; c < COL_WIDTH; c += COL_HEX) COL_PLAN16(rays, c, posX, posY, tables, span);
}

#endif
