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
// Spans are stored whole, 32 bytes each: the texel pointer, then ceilEnd, wallEnd, H,
// texPos and step as four 8-byte pairs (the last with the record's padding).
static_assert(sizeof(COL_SPAN) == 32 && offsetof(COL_SPAN, texel) == 0 &&
              offsetof(COL_SPAN, ceilEnd) == 8 && offsetof(COL_SPAN, wallEnd) == 12 &&
              offsetof(COL_SPAN, H) == 16 && offsetof(COL_SPAN, texPos) == 20 &&
              offsetof(COL_SPAN, step) == 24);
// A texture's texels are 32-bit words from its fourth byte on, columns of TEX_SIZE.
static_assert(sizeof(TTEXTURE) % 4 == 0 && offsetof(TTEXTURE, PIX) == 4);
constexpr int COL_TEXWORDS = sizeof(TTEXTURE) / 4;

// The addresses of texture words in the bank as four 64-bit pointers, null where none is
// set.
[[gnu::always_inline]] inline __attribute__((target("avx2"))) __m256i COL_POINTERS(__m256i words,
                                                                                   __m256i none) {
    const auto bank = static_cast<long long>(reinterpret_cast<uintptr_t>(&SPR_WT));
    const __m256i at = _mm256_add_epi64(_mm256_set1_epi64x(bank), _mm256_slli_epi64(words, 2));
    return _mm256_andnot_si256(none, at);
}

// Stores the plans of eight columns into span[0 ... 7]: each field's eight values in lane
// order become eight records, two 4 x 4 transposes of 8-byte pairs.
[[gnu::always_inline]] inline __attribute__((target("avx2"))) void
COL_STORESPANS8(COL_SPAN* span, __m256i offset, __m256i isVoid, __m256i ceilEnd, __m256i wallEnd,
                __m256i H, __m256 texPos, __m256 step) {
    // Pairs in lanes (0, 1 | 4, 5) and (2, 3 | 6, 7).
    const __m256i zero = _mm256_setzero_si256();
    const __m256i p[2] = {
        COL_POINTERS(_mm256_unpacklo_epi32(offset, zero), _mm256_unpacklo_epi32(isVoid, isVoid)),
        COL_POINTERS(_mm256_unpackhi_epi32(offset, zero), _mm256_unpackhi_epi32(isVoid, isVoid))};
    const __m256i rows[2] = {_mm256_unpacklo_epi32(ceilEnd, wallEnd),
                             _mm256_unpackhi_epi32(ceilEnd, wallEnd)};
    const __m256i h = _mm256_castps_si256(texPos);
    const __m256i ht[2] = {_mm256_unpacklo_epi32(H, h), _mm256_unpackhi_epi32(H, h)};
    const __m256i s = _mm256_castps_si256(step);
    const __m256i st[2] = {_mm256_unpacklo_epi32(s, zero), _mm256_unpackhi_epi32(s, zero)};
    for (int g = 0; g < 2; ++g) {
        // Lane pairs of columns 2g, 2g + 1 | 2g + 4, 2g + 5.
        const __m256i a0 = _mm256_unpacklo_epi64(p[g], rows[g]);
        const __m256i a1 = _mm256_unpackhi_epi64(p[g], rows[g]);
        const __m256i b0 = _mm256_unpacklo_epi64(ht[g], st[g]);
        const __m256i b1 = _mm256_unpackhi_epi64(ht[g], st[g]);
        auto* out = reinterpret_cast<__m256i*>(span + 2 * g);
        _mm256_storeu_si256(out, _mm256_permute2x128_si256(a0, b0, 0x20));
        _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(a1, b1, 0x20));
        _mm256_storeu_si256(out + 4, _mm256_permute2x128_si256(a0, b0, 0x31));
        _mm256_storeu_si256(out + 5, _mm256_permute2x128_si256(a1, b1, 0x31));
    }
}

} // namespace

// Per column as COL_PLAN, operation for operation: lineH, lift and step by the same
// divisions, wallX by the same product and sum on the side's coordinate, the same
// truncations; choices made by blends instead of branches. The void block's lanes compute
// on the first texture and take the void plan at the end.
__attribute__((target("avx2"))) void COL_PLANALL_AVX2(const RC_RAYARRAYS& rays, float posX,
                                                      float posY, COL_SPAN* span) {
    const __m256i one = _mm256_set1_epi32(1);
    const __m256 zerof = _mm256_setzero_ps();
    const __m256i zero = _mm256_setzero_si256();
    // Each texture's W and H (bytes) by its index side * 26 + letter, as four 16-byte tables
    // of each, every table in both halves of a register.
    constexpr int tables = 4;
    static_assert(2 * SPR_LETTERS <= 16 * tables);
    alignas(16) uint8_t widths[16 * tables] = {}, heights[16 * tables] = {};
    for (int t = 0; t < 2 * SPR_LETTERS; ++t) {
        widths[t] = (&SPR_WT[0][0])[t].W;
        heights[t] = (&SPR_WT[0][0])[t].H;
    }
    __m256i widthOf[tables], heightOf[tables];
    for (int q = 0; q < tables; ++q) {
        widthOf[q] = _mm256_broadcastsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(widths + 16 * q)));
        heightOf[q] = _mm256_broadcastsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(heights + 16 * q)));
    }
    for (int c = 0; c < COL_WIDTH; c += COL_OCT) {
        for ([[maybe_unused]] int k = 0; k < COL_OCT; ++k) {
            assert(rays.hit[c + k] == '[' || (rays.hit[c + k] >= 'A' && rays.hit[c + k] <= 'Z'));
            assert(rays.side[c + k] == 0 || rays.side[c + k] == 1);
        }
        // The eight rays' fields, each one load from its array (c is a multiple of 8).
        const __m256i side = _mm256_load_si256(reinterpret_cast<const __m256i*>(&rays.side[c]));
        const __m256 perp = _mm256_load_ps(&rays.perpDist[c]);
        const __m256 rayDirX = _mm256_load_ps(&rays.rayDirX[c]);
        const __m256 rayDirY = _mm256_load_ps(&rays.rayDirY[c]);
        // The texture of each lane (the first for the void block): its first word in the
        // bank and its size.
        const __m256i hit =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&rays.hit[c])));
        const __m256i isVoid = _mm256_cmpeq_epi32(hit, _mm256_set1_epi32('['));
        const __m256i t = _mm256_andnot_si256(
            isVoid, _mm256_add_epi32(_mm256_mullo_epi32(side, _mm256_set1_epi32(SPR_LETTERS)),
                                     _mm256_sub_epi32(hit, _mm256_set1_epi32('A'))));
        const __m256i word =
            _mm256_add_epi32(_mm256_mullo_epi32(t, _mm256_set1_epi32(COL_TEXWORDS)), one);
        // The sizes by byte shuffles of the tables: the index's low four bits pick the entry
        // in each table and its value the table. Each lane's upper three index bytes have
        // their top bit set, so they come out zero. A gather of the sizes (one 8-lane
        // gather costs about 15 cycles here) took a quarter more time for the whole plan.
        const __m256i index = _mm256_or_si256(t, _mm256_set1_epi32(static_cast<int>(0x80808000)));
        const __m256i inTable[tables] = {zero, _mm256_cmpgt_epi32(t, _mm256_set1_epi32(15)),
                                         _mm256_cmpgt_epi32(t, _mm256_set1_epi32(31)),
                                         _mm256_cmpgt_epi32(t, _mm256_set1_epi32(47))};
        __m256i W = _mm256_shuffle_epi8(widthOf[0], index);
        __m256i H = _mm256_shuffle_epi8(heightOf[0], index);
        for (int q = 1; q < tables; ++q) {
            W = _mm256_blendv_epi8(W, _mm256_shuffle_epi8(widthOf[q], index), inTable[q]);
            H = _mm256_blendv_epi8(H, _mm256_shuffle_epi8(heightOf[q], index), inTable[q]);
        }

        const __m256i lineH = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_set1_ps(300.0f), perp));
        const __m256i lift = _mm256_cvttps_epi32(_mm256_mul_ps(
            _mm256_div_ps(_mm256_set1_ps(static_cast<float>(CAM_Z)), perp), _mm256_set1_ps(1.25f)));
        const __m256i start =
            _mm256_add_epi32(_mm256_sub_epi32(_mm256_set1_epi32(COL_HORIZON), lineH), lift);
        const __m256i top = _mm256_max_epi32(start, zero);
        const __m256i bottom =
            _mm256_min_epi32(_mm256_add_epi32(start, lineH), _mm256_set1_epi32(COL_HEIGHT - 1));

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
            _mm256_and_si256(sideX,
                             _mm256_castps_si256(_mm256_cmp_ps(rayDirX, zerof, _CMP_LT_OQ))));
        const __m256i lastX = _mm256_sub_epi32(W, one);
        texX = _mm256_blendv_epi8(texX, _mm256_sub_epi32(lastX, texX), mirror);
        texX = _mm256_min_epi32(_mm256_max_epi32(texX, zero), lastX);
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
}

#endif
