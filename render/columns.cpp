// Column drawing and depth buffer: ceiling colour, a vertically scaled texture slice and
// floor colour per column, written straight into the surface rows through their pitch.
#include "render/columns.h"

#include "app/shell.h"
#include "textures/bank.h"
#include "world/camera.h"
#include "world/map.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define COL_HAS_AVX2 1
#else
#define COL_HAS_AVX2 0
#endif

int16_t ZBUFFER[COL_WIDTH][COL_HEIGHT + 1];

bool COL_AVX2 = [] {
#if COL_HAS_AVX2
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}();

namespace {

// Four adjacent columns side by side, in the compiler's portable vector types (SSE2 on
// x86-64, whatever the target offers elsewhere, plain scalar code at worst).
constexpr int COL_LANES = 4;
typedef float COL_V4F __attribute__((vector_size(16)));
typedef int32_t COL_V4I __attribute__((vector_size(16)));
typedef uint32_t COL_V4U __attribute__((vector_size(16)));
typedef int16_t COL_V16S __attribute__((vector_size(32)));
typedef uint32_t COL_V8U __attribute__((vector_size(32)));

// The plain stores of flat runs and depth entries go 32 bytes at a time where the
// processor has AVX2 (the compiler builds both versions and picks one at start-up).
#if defined(__x86_64__) && defined(__SSE2__)
#define COL_WIDE_STORES __attribute__((target_clones("avx2", "default")))
#else
#define COL_WIDE_STORES
#endif

// One column's plan: rows [0, ceilEnd) show the ceiling, [ceilEnd, wallEnd) the wall and
// [wallEnd, 300) the floor. texel is the texture column (nullptr for the void block);
// texPos is the texture row of the next wall row and grows by step per wall row.
struct COL_SPAN {
    const uint32_t* texel;
    int32_t ceilEnd;
    int32_t wallEnd;
    int32_t H;
    float texPos;
    float step;
    int16_t depth;
};

// The surface's pixel memory as rows of stride pixels.
struct COL_SURFACE {
    uint32_t* pixels;
    int32_t stride;
};

COL_SURFACE COL_TARGET() {
    assert(SYS_SCREEN != nullptr && SYS_SCREEN->pitch % 4 == 0);
    assert(SYS_SCREEN->pitch / 4 >= COL_WIDTH);
    return COL_SURFACE{static_cast<uint32_t*>(SYS_SCREEN->pixels), SYS_SCREEN->pitch / 4};
}

COL_SPAN COL_PLAN(uint8_t hit, int side, float perpDist, float rayDirX, float rayDirY, float posX,
                  float posY) {
    COL_SPAN span{};
    span.depth = static_cast<int16_t>(100 * perpDist);
    if (hit == '[') {
        // The void block: no texture, the distance does not change the picture.
        span.ceilEnd = COL_HORIZON + 1;
        span.wallEnd = COL_HORIZON + 1;
        return span;
    }
    assert(hit >= 'A' && hit <= 'Z');
    const TTEXTURE& tex = SPR_WT[side][hit - 'A'];

    // 32-bit arithmetic: a wall nearer than about 0.00916 overflows 16 bits.
    const int32_t lineH = static_cast<int32_t>(300 / perpDist);
    const int32_t lift = static_cast<int32_t>(CAM_Z / perpDist * 1.25f);
    const int32_t start = COL_HORIZON - lineH + lift;
    const int32_t top = start < 0 ? 0 : start;
    const int32_t bottom = std::min(start + lineH, COL_HEIGHT - 1);

    float wallX = side == 1 ? posX + perpDist * rayDirX : posY + perpDist * rayDirY;
    wallX = wallX - static_cast<int32_t>(wallX);
    const int32_t W = tex.W;
    int32_t texX = static_cast<int32_t>(W * wallX);
    if ((side == 1 && rayDirY > 0) || (side == 0 && rayDirX < 0)) texX = W - texX - 1;
    texX = std::clamp(texX, 0, W - 1);

    span.texel = tex.PIX[texX];
    span.H = tex.H;
    span.step = static_cast<float>(tex.H) / static_cast<float>(lineH + 1);
    span.texPos = start < 0 ? static_cast<float>(-start) * span.step : 0.0f;
    // Rows r < top are ceiling, rows r > bottom floor, the rest wall.
    span.ceilEnd = std::min(top, COL_HEIGHT);
    span.wallEnd = std::clamp(bottom + 1, span.ceilEnd, COL_HEIGHT);
    return span;
}

// All 301 depth entries of column c: one contiguous run of stores, the last one
// overlapping its neighbour with the same value.
COL_WIDE_STORES void COL_DEPTH(int c, int16_t depth) {
    assert(c >= 0 && c < COL_WIDTH);
    constexpr int LANES = 16;
    constexpr int ENTRIES = COL_HEIGHT + 1;
    int16_t* entry = ZBUFFER[c];
    COL_V16S fill;
    for (int l = 0; l < LANES; ++l) fill[l] = depth;
    for (int r = 0; r + LANES <= ENTRIES; r += LANES) std::memcpy(entry + r, &fill, sizeof fill);
    std::memcpy(entry + ENTRIES - LANES, &fill, sizeof fill);
}

// Rows [from, to) of column c in one colour.
void COL_FLAT(COL_SURFACE s, int c, int from, int to, uint32_t pixel) {
    assert(from >= 0 && to <= COL_HEIGHT);
    for (int r = from; r < to; ++r) s.pixels[r * s.stride + c] = pixel;
}

// Whole rows [from, to) in one colour: contiguous stores, or memset where the colour's
// four bytes are equal (black, white).
void COL_FILLROWS(COL_SURFACE s, int from, int to, uint32_t pixel) {
    assert(from >= 0 && to <= COL_HEIGHT);
    if (from >= to) return;
    const bool bytes = pixel == (pixel & 0xFF) * 0x01010101u;
    const int count = s.stride == COL_WIDTH ? (to - from) * COL_WIDTH : COL_WIDTH;
    for (int r = from; r < to; r += count / COL_WIDTH) {
        uint32_t* out = &s.pixels[r * s.stride];
        if (bytes) {
            std::memset(out, static_cast<int>(pixel & 0xFF), count * sizeof *out);
        } else {
            std::fill_n(out, count, pixel);
        }
    }
}

// Wall rows [from, to) of column c, one texPos addition per row.
void COL_WALL(COL_SURFACE s, int c, int from, int to, COL_SPAN& span) {
    assert(from >= 0 && to <= COL_HEIGHT && (from >= to || span.texel != nullptr));
    float texPos = span.texPos;
    for (int r = from; r < to; ++r) {
        const int32_t texY = std::clamp(static_cast<int32_t>(texPos), 0, span.H - 1);
        s.pixels[r * s.stride + c] = span.texel[texY];
        texPos = texPos + span.step;
    }
    span.texPos = texPos;
}

// The straightforward path, one column at a time: its ceiling, wall and floor runs.
void COL_DRAW1(COL_SURFACE s, int c, COL_SPAN span) {
    COL_FLAT(s, c, 0, span.ceilEnd, MAP_CC);
    COL_WALL(s, c, span.ceilEnd, span.wallEnd, span);
    COL_FLAT(s, c, span.wallEnd, COL_HEIGHT, MAP_FC);
}

// Rows [from, to) of the eight columns from c0 in one colour, one row at a time.
COL_WIDE_STORES void COL_FLAT8(COL_SURFACE s, int c0, int from, int to, uint32_t pixel) {
    COL_V8U fill;
    for (int l = 0; l < 8; ++l) fill[l] = pixel;
    for (int r = from; r < to; ++r) std::memcpy(&s.pixels[r * s.stride + c0], &fill, sizeof fill);
}

// Rows [from, to) of the sixteen columns from c0 in one colour, one row at a time: 64
// bytes per row, a whole cache line where the surface's rows start on one.
COL_WIDE_STORES void COL_FLAT16(COL_SURFACE s, int c0, int from, int to, uint32_t pixel) {
    COL_V8U fill;
    for (int l = 0; l < 8; ++l) fill[l] = pixel;
    for (int r = from; r < to; ++r) {
        uint32_t* out = &s.pixels[r * s.stride + c0];
        std::memcpy(out, &fill, sizeof fill);
        std::memcpy(out + 8, &fill, sizeof fill);
    }
}

// Rows [from, to) of the four columns from c0 in one colour, one row at a time.
void COL_FLAT4(COL_SURFACE s, int c0, int from, int to, uint32_t pixel) {
    const COL_V4U fill = {pixel, pixel, pixel, pixel};
    for (int r = from; r < to; ++r) std::memcpy(&s.pixels[r * s.stride + c0], &fill, sizeof fill);
}

// Texel pairs. Where a wall is magnified, a column's texture row moves on by less than
// one over a block of a few rows (texPos never decreases), so across the block it stays
// at the block's first texture row or the next. Both texels of each column are loaded
// once per block, and each row picks one of the two by comparing texPos with the second
// row's number, with no index and no load per row.
struct COL_PAIR {
    COL_V4U first;  // the texel at each column's first row
    COL_V4U change; // first ^ the texel at the next row
    COL_V4F next;   // the next row, as texPos reaches it
};

// The offset in texels of a texture column from the start of the bank.
int32_t COL_BANKOFFSET(const uint32_t* texel) {
    const auto bank = reinterpret_cast<uintptr_t>(&SPR_WT);
    return static_cast<int32_t>((reinterpret_cast<uintptr_t>(texel) - bank) / sizeof *texel);
}

// The address of the bank's texel at offset at.
const char* COL_BANKAT(uint64_t at) {
    return reinterpret_cast<const char*>(&SPR_WT) + sizeof(uint32_t) * at;
}

// The pairs of four columns at their current texPos. The first row is clamped to the
// texture's last but one (below), so both rows lie in the texture; where a column has
// reached its last row, its rows pick the second texel, which is that row's.
[[gnu::always_inline]] inline COL_PAIR COL_PAIRS(COL_V4F texPos, COL_V4F below, COL_V4I column) {
    const COL_V4I row = __builtin_convertvector(texPos < below ? texPos : below, COL_V4I);
    const COL_V4I at = row + column;
    COL_V4U first, second;
#if defined(__SSE2__)
    const __m128i i = std::bit_cast<__m128i>(at);
    const auto lo = static_cast<uint64_t>(_mm_cvtsi128_si64(i));
    const auto hi = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(i, i)));
    const auto load = [](uint64_t at) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(COL_BANKAT(at)));
    };
    const __m128 ab = _mm_castsi128_ps(_mm_unpacklo_epi64(load(lo & 0xFFFFFFFF), load(lo >> 32)));
    const __m128 cd = _mm_castsi128_ps(_mm_unpacklo_epi64(load(hi & 0xFFFFFFFF), load(hi >> 32)));
    first = std::bit_cast<COL_V4U>(_mm_shuffle_ps(ab, cd, 0x88));
    second = std::bit_cast<COL_V4U>(_mm_shuffle_ps(ab, cd, 0xDD));
#else
    for (int l = 0; l < COL_LANES; ++l) {
        uint64_t pair;
        std::memcpy(&pair, COL_BANKAT(static_cast<uint32_t>(at[l])), sizeof pair);
        first[l] = static_cast<uint32_t>(pair);
        second[l] = static_cast<uint32_t>(pair >> 32);
    }
#endif
    return COL_PAIR{first, first ^ second, __builtin_convertvector(row, COL_V4F) + 1.0f};
}

// Whether each lane's texture row at texPos is the pair's first row or the next.
[[maybe_unused]] bool COL_INPAIR(COL_V4F texPos, COL_V4F last, const COL_PAIR& pair) {
    const COL_V4I row = __builtin_convertvector(texPos < last ? texPos : last, COL_V4I);
    const COL_V4I next = __builtin_convertvector(pair.next, COL_V4I);
    for (int l = 0; l < COL_LANES; ++l) {
        if (row[l] != next[l] && row[l] != next[l] - 1) return false;
    }
    return true;
}

// The rows per block for the largest step of the columns: after rows - 1 steps texPos
// has grown by less than one, with room for the roundings.
int COL_PAIRROWS(const COL_SPAN* span, int columns) {
    float most = 0;
    for (int l = 0; l < columns; ++l) most = std::max(most, span[l].step);
    return 1 + static_cast<int>(0.99f / most);
}

// The 4 * QUADS columns of a run of wall rows, four to a vector: loaded at its start,
// texPos written back at its end.
template <int QUADS> struct COL_QUADS {
    COL_V4F texPos[QUADS], step[QUADS], below[QUADS], last[QUADS];
    COL_V4I column[QUADS];
};

template <int QUADS> void COL_LOADQUADS(const COL_SPAN* span, COL_QUADS<QUADS>& q) {
    for (int k = 0; k < QUADS; ++k) {
        for (int l = 0; l < COL_LANES; ++l) {
            const COL_SPAN& lane = span[k * COL_LANES + l];
            q.texPos[k][l] = lane.texPos;
            q.step[k][l] = lane.step;
            q.below[k][l] = static_cast<float>(lane.H - 2);
            q.last[k][l] = static_cast<float>(lane.H - 1);
            q.column[k][l] = COL_BANKOFFSET(lane.texel);
        }
    }
}

template <int QUADS> void COL_STOREQUADS(const COL_QUADS<QUADS>& q, COL_SPAN* span) {
    for (int k = 0; k < QUADS; ++k) {
        for (int l = 0; l < COL_LANES; ++l) span[k * COL_LANES + l].texPos = q.texPos[k][l];
    }
}

// Wall rows [from, to) of the 4 * QUADS columns from c0 through texel pairs, in blocks of
// rows; each lane adds its step once per row, in order, as the single column does.
template <int QUADS>
void COL_WALLPAIRS(COL_SURFACE s, int c0, int from, int to, COL_SPAN* span, int rows) {
    COL_QUADS<QUADS> q;
    COL_LOADQUADS(span, q);
    uint32_t* out = &s.pixels[from * s.stride + c0];
    for (int r = from; r < to;) {
        COL_PAIR pair[QUADS];
#pragma GCC unroll 2
        for (int k = 0; k < QUADS; ++k) pair[k] = COL_PAIRS(q.texPos[k], q.below[k], q.column[k]);
        for (const int end = std::min(to, r + rows); r < end; ++r, out += s.stride) {
#pragma GCC unroll 2
            for (int k = 0; k < QUADS; ++k) {
                assert(COL_INPAIR(q.texPos[k], q.last[k], pair[k]));
                const COL_V4U pixel =
                    pair[k].first ^ (pair[k].change & (q.texPos[k] >= pair[k].next));
                std::memcpy(out + k * COL_LANES, &pixel, sizeof pixel);
                q.texPos[k] = q.texPos[k] + q.step[k];
            }
        }
    }
    COL_STOREQUADS(q, span);
}

// The texels at four texPos values (clamped to last) in four columns, given as offsets
// in the bank, into out[0 ... 3].
[[gnu::always_inline]] inline void COL_TEXELS(COL_V4F texPos, COL_V4F last, COL_V4I column,
                                              uint32_t* out) {
    const COL_V4I at = __builtin_convertvector(texPos < last ? texPos : last, COL_V4I) + column;
    uint64_t pairs[2];
#if defined(__SSE2__)
    const __m128i i = std::bit_cast<__m128i>(at);
    pairs[0] = static_cast<uint64_t>(_mm_cvtsi128_si64(i));
    pairs[1] = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(i, i)));
#else
    std::memcpy(pairs, &at, sizeof pairs);
#endif
    for (int k = 0; k < 2; ++k) {
        std::memcpy(&out[2 * k], COL_BANKAT(pairs[k] & 0xFFFFFFFF), sizeof *out);
        std::memcpy(&out[2 * k + 1], COL_BANKAT(pairs[k] >> 32), sizeof *out);
    }
}

// Wall rows [from, to) of the 4 * QUADS columns from c0 row by row, a texel load per pixel;
// each lane adds its step once per row, in order, as the single column does.
template <int QUADS> void COL_WALLROWS(COL_SURFACE s, int c0, int from, int to, COL_SPAN* span) {
    COL_QUADS<QUADS> q;
    COL_LOADQUADS(span, q);
    // The texture rows these wall rows read, asked for ahead: where walls are far, a
    // column's rows lie several texels apart and every one is a new cache line.
    for (int l = 0; l < QUADS * COL_LANES; ++l) {
        const int first = static_cast<int>(span[l].texPos);
        const int end = std::min(
            span[l].H,
            static_cast<int>(span[l].texPos + static_cast<float>(to - from) * span[l].step) + 1);
        for (int y = first; y < end; y += 64 / sizeof(uint32_t))
            __builtin_prefetch(span[l].texel + y);
    }
    uint32_t* out = &s.pixels[from * s.stride + c0];
    for (int r = from; r < to; ++r, out += s.stride) {
#pragma GCC unroll 2
        for (int k = 0; k < QUADS; ++k) {
            COL_TEXELS(q.texPos[k], q.last[k], q.column[k], out + k * COL_LANES);
            q.texPos[k] = q.texPos[k] + q.step[k];
        }
    }
    COL_STOREQUADS(q, span);
}

// Wall rows [from, to) of the 4 * QUADS columns from c0, which are all in their wall run
// there: through texel pairs where the walls are magnified enough (and every texture has
// two rows), else row by row, a texel load per pixel.
constexpr int COL_PAIRMIN = 3;

template <int QUADS> void COL_WALLS(COL_SURFACE s, int c0, int from, int to, COL_SPAN* span) {
    if (from >= to) return;
    bool paired = true;
    for (int l = 0; l < QUADS * COL_LANES; ++l) paired = paired && span[l].H >= 2;
    const int rows = paired ? COL_PAIRROWS(span, QUADS * COL_LANES) : 0;
    if (rows >= COL_PAIRMIN) {
        COL_WALLPAIRS<QUADS>(s, c0, from, to, span, rows);
    } else {
        COL_WALLROWS<QUADS>(s, c0, from, to, span);
    }
}

// Where the runs of four adjacent columns start and end: the first and last row where a
// ceiling ends, and where a wall ends.
struct COL_BOUNDS {
    int minCeil, maxCeil, minWall, maxWall;
};

COL_BOUNDS COL_BOUNDS4(const COL_SPAN* span) {
    COL_BOUNDS b{COL_HEIGHT, 0, COL_HEIGHT, 0};
    for (int l = 0; l < COL_LANES; ++l) {
        b.minCeil = std::min(b.minCeil, span[l].ceilEnd);
        b.maxCeil = std::max(b.maxCeil, span[l].ceilEnd);
        b.minWall = std::min(b.minWall, span[l].wallEnd);
        b.maxWall = std::max(b.maxWall, span[l].wallEnd);
    }
    return b;
}

// The four columns from c0 above row split, which lies in all four walls: the ceiling
// from row ceilFrom, then the wall rows above split, column by column where the
// columns' runs differ, then four at a time.
void COL_TOP4(COL_SURFACE s, int c0, COL_SPAN* span, COL_BOUNDS b, int ceilFrom, int split) {
    COL_FLAT4(s, c0, ceilFrom, b.minCeil, MAP_CC);
    for (int l = 0; l < COL_LANES; ++l) COL_FLAT(s, c0 + l, b.minCeil, span[l].ceilEnd, MAP_CC);
    for (int l = 0; l < COL_LANES; ++l) COL_WALL(s, c0 + l, span[l].ceilEnd, b.maxCeil, span[l]);
    COL_WALLS<1>(s, c0, b.maxCeil, split, span);
}

// The four columns from c0 from row split down, to the floor's row floorTo.
void COL_BOTTOM4(COL_SURFACE s, int c0, COL_SPAN* span, COL_BOUNDS b, int split, int floorTo) {
    COL_WALLS<1>(s, c0, split, b.minWall, span);
    for (int l = 0; l < COL_LANES; ++l) COL_WALL(s, c0 + l, b.minWall, span[l].wallEnd, span[l]);
    for (int l = 0; l < COL_LANES; ++l) COL_FLAT(s, c0 + l, span[l].wallEnd, b.maxWall, MAP_FC);
    COL_FLAT4(s, c0, b.maxWall, floorTo, MAP_FC);
}

// Four adjacent columns, rows [ceilFrom, floorTo). The rows where all four are ceiling,
// all wall or all floor are drawn row by row across the four (one 16-byte store per row,
// the four texture chains overlapping); the few rows where the columns' runs differ are
// drawn column by column before and after. No row tests which run it is in.
void COL_DRAW4(COL_SURFACE s, int c0, COL_SPAN* span, int ceilFrom, int floorTo) {
    const COL_BOUNDS b = COL_BOUNDS4(span);
    if (b.maxCeil < b.minWall) {
        COL_TOP4(s, c0, span, b, ceilFrom, b.maxCeil);
        COL_BOTTOM4(s, c0, span, b, b.maxCeil, floorTo);
        return;
    }
    COL_FLAT4(s, c0, ceilFrom, b.minCeil, MAP_CC);
    for (int l = 0; l < COL_LANES; ++l) {
        COL_FLAT(s, c0 + l, b.minCeil, span[l].ceilEnd, MAP_CC);
        COL_WALL(s, c0 + l, span[l].ceilEnd, span[l].wallEnd, span[l]);
        COL_FLAT(s, c0 + l, span[l].wallEnd, b.maxWall, MAP_FC);
    }
    COL_FLAT4(s, c0, b.maxWall, floorTo, MAP_FC);
}

// Eight adjacent columns, rows [ceilFrom, floorTo): the wall rows common to all eight go
// eight at a time, so that two groups of four texture chains overlap; the rest as
// COL_DRAW4 draws them.
void COL_DRAW8(COL_SURFACE s, int c0, COL_SPAN* span, int ceilFrom, int floorTo) {
    const COL_BOUNDS left = COL_BOUNDS4(span);
    const COL_BOUNDS right = COL_BOUNDS4(span + COL_LANES);
    const int top = std::max(left.maxCeil, right.maxCeil);
    const int bottom = std::min(left.minWall, right.minWall);
    if (top >= bottom) {
        COL_DRAW4(s, c0, span, ceilFrom, floorTo);
        COL_DRAW4(s, c0 + COL_LANES, span + COL_LANES, ceilFrom, floorTo);
        return;
    }
    COL_TOP4(s, c0, span, left, ceilFrom, top);
    COL_TOP4(s, c0 + COL_LANES, span + COL_LANES, right, ceilFrom, top);
    COL_WALLS<2>(s, c0, top, bottom, span);
    COL_BOTTOM4(s, c0, span, left, bottom, floorTo);
    COL_BOTTOM4(s, c0 + COL_LANES, span + COL_LANES, right, bottom, floorTo);
}

#if COL_HAS_AVX2
// The texel pairs of sixteen columns at once, with AVX2: eight columns to a register, two
// registers side by side, one whole cache line of a row per row. The same pairs, the same
// comparisons and the same additions as COL_WALLPAIRS.
struct COL_PAIR8 {
    __m256i first, change;
    __m256 next;
};

[[gnu::always_inline]] inline __attribute__((target("avx2"))) COL_PAIR8
COL_PAIRS8(__m256 texPos, __m256 below, __m256i column) {
    const __m256i row = _mm256_cvttps_epi32(_mm256_min_ps(texPos, below));
    const __m256i at = _mm256_add_epi32(row, column);
    const __m128i lo = _mm256_castsi256_si128(at);
    const __m128i hi = _mm256_extracti128_si256(at, 1);
    const auto i0 = static_cast<uint64_t>(_mm_cvtsi128_si64(lo));
    const auto i1 = static_cast<uint64_t>(_mm_extract_epi64(lo, 1));
    const auto i2 = static_cast<uint64_t>(_mm_cvtsi128_si64(hi));
    const auto i3 = static_cast<uint64_t>(_mm_extract_epi64(hi, 1));
    const auto load = [](uint64_t offset) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(COL_BANKAT(offset)));
    };
    const auto two = [&](uint64_t pair) {
        return _mm_unpacklo_epi64(load(pair & 0xFFFFFFFF), load(pair >> 32));
    };
    // Columns 0, 1, 4, 5 and 2, 3, 6, 7, each as (first, second): then one shuffle per
    // half picks the first texels in column order, one the second.
    const __m256 x =
        _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(two(i0)), two(i2), 1));
    const __m256 y =
        _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(two(i1)), two(i3), 1));
    const __m256i first = _mm256_castps_si256(_mm256_shuffle_ps(x, y, 0x88));
    const __m256i second = _mm256_castps_si256(_mm256_shuffle_ps(x, y, 0xDD));
    return COL_PAIR8{first, _mm256_xor_si256(first, second),
                     _mm256_add_ps(_mm256_cvtepi32_ps(row), _mm256_set1_ps(1.0f))};
}

[[maybe_unused]] __attribute__((target("avx2"))) bool COL_INPAIR8(__m256 texPos, __m256 last,
                                                                  __m256 next) {
    float t[8], l[8], n[8];
    _mm256_storeu_ps(t, texPos);
    _mm256_storeu_ps(l, last);
    _mm256_storeu_ps(n, next);
    for (int k = 0; k < 8; ++k) {
        const auto row = static_cast<int32_t>(std::min(t[k], l[k]));
        const auto second = static_cast<int32_t>(n[k]);
        if (row != second && row != second - 1) return false;
    }
    return true;
}

// The sixteen columns of a tile drawn through texel pairs (every column textured, with
// two rows or more), eight to a register: loaded once per tile, texPos written back at
// its end.
struct COL_OCTS {
    static constexpr int N = 2;
    __m256 texPos[N], step[N], below[N], last[N];
    __m256i column[N], ceilEnd[N], wallEnd[N];
};

__attribute__((target("avx2"))) void COL_LOADOCTS(const COL_SPAN* span, COL_OCTS& q) {
    for (int o = 0; o < COL_OCTS::N; ++o) {
        alignas(32) float t[8], st[8];
        alignas(32) int32_t h[8], c[8], ce[8], we[8];
        for (int k = 0; k < 8; ++k) {
            const COL_SPAN& lane = span[8 * o + k];
            t[k] = lane.texPos;
            st[k] = lane.step;
            h[k] = lane.H;
            c[k] = COL_BANKOFFSET(lane.texel);
            ce[k] = lane.ceilEnd;
            we[k] = lane.wallEnd;
        }
        q.texPos[o] = _mm256_load_ps(t);
        q.step[o] = _mm256_load_ps(st);
        const __m256i H = _mm256_load_si256(reinterpret_cast<const __m256i*>(h));
        q.below[o] = _mm256_cvtepi32_ps(_mm256_sub_epi32(H, _mm256_set1_epi32(2)));
        q.last[o] = _mm256_cvtepi32_ps(_mm256_sub_epi32(H, _mm256_set1_epi32(1)));
        q.column[o] = _mm256_load_si256(reinterpret_cast<const __m256i*>(c));
        q.ceilEnd[o] = _mm256_load_si256(reinterpret_cast<const __m256i*>(ce));
        q.wallEnd[o] = _mm256_load_si256(reinterpret_cast<const __m256i*>(we));
    }
}

__attribute__((target("avx2"))) void COL_STOREOCTS(const COL_OCTS& q, COL_SPAN* span) {
    for (int o = 0; o < COL_OCTS::N; ++o) {
        alignas(32) float t[8];
        _mm256_store_ps(t, q.texPos[o]);
        for (int k = 0; k < 8; ++k) span[8 * o + k].texPos = t[k];
    }
}

// Which rows of a tile a pass draws: rows of wall in all sixteen columns, or a band
// where some columns are still ceiling (COL_CEILBAND) or already floor (COL_FLOORBAND).
// In a band, a lane is wall from its ceilEnd on, or before its wallEnd; the others take
// the flat colour and add +0 to texPos, which leaves it as it is.
enum COL_RUNS { COL_ALLWALL, COL_CEILBAND, COL_FLOORBAND };

template <COL_RUNS RUNS>
[[gnu::always_inline]] inline __attribute__((target("avx2"))) __m256i
COL_INWALL(const COL_OCTS& q, int o, __m256i row) {
    if constexpr (RUNS == COL_CEILBAND) {
        return _mm256_cmpgt_epi32(_mm256_add_epi32(row, _mm256_set1_epi32(1)), q.ceilEnd[o]);
    } else {
        return _mm256_cmpgt_epi32(q.wallEnd[o], row);
    }
}

// Rows [from, to) of the tile at c0 through texel pairs, in blocks of rows.
template <COL_RUNS RUNS>
__attribute__((target("avx2"))) void COL_WALLPAIRS16(COL_SURFACE s, int c0, int from, int to,
                                                     COL_OCTS& q, int rows) {
    const __m256i flat =
        _mm256_set1_epi32(static_cast<int>(RUNS == COL_CEILBAND ? MAP_CC : MAP_FC));
    uint32_t* out = &s.pixels[from * s.stride + c0];
    for (int r = from; r < to;) {
        COL_PAIR8 pair[COL_OCTS::N];
#pragma GCC unroll 2
        for (int o = 0; o < COL_OCTS::N; ++o) {
            pair[o] = COL_PAIRS8(q.texPos[o], q.below[o], q.column[o]);
        }
        for (const int end = std::min(to, r + rows); r < end; ++r, out += s.stride) {
            const __m256i row = _mm256_set1_epi32(r);
#pragma GCC unroll 2
            for (int o = 0; o < COL_OCTS::N; ++o) {
                assert(COL_INPAIR8(q.texPos[o], q.last[o], pair[o].next));
                const __m256i reached =
                    _mm256_castps_si256(_mm256_cmp_ps(q.texPos[o], pair[o].next, _CMP_GE_OQ));
                __m256i pixel =
                    _mm256_xor_si256(pair[o].first, _mm256_and_si256(pair[o].change, reached));
                if constexpr (RUNS == COL_ALLWALL) {
                    q.texPos[o] = _mm256_add_ps(q.texPos[o], q.step[o]);
                } else {
                    const __m256i wall = COL_INWALL<RUNS>(q, o, row);
                    pixel = _mm256_blendv_epi8(flat, pixel, wall);
                    q.texPos[o] = _mm256_add_ps(
                        q.texPos[o], _mm256_and_ps(q.step[o], _mm256_castsi256_ps(wall)));
                }
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * o), pixel);
            }
        }
    }
}

// The band of rows [from, to) of sixteen columns where some are wall and the others
// ceiling (above the walls: ceiling true) or floor (below them). Each row takes, lane by
// lane, the wall's texel (gathered) or the flat colour; the lanes in their wall add
// their step to texPos, the others +0, which leaves it as it is.
__attribute__((target("avx2"))) void COL_BAND16(COL_SURFACE s, int c0, int from, int to,
                                                COL_SPAN* span, bool ceiling) {
    if (from >= to) return;
    constexpr int OCTS = 2;
    __m256 texPos[OCTS], step[OCTS], last[OCTS];
    __m256i column[OCTS], edge[OCTS];
    for (int o = 0; o < OCTS; ++o) {
        float t[8], st[8], l[8];
        int32_t c[8], e[8];
        for (int k = 0; k < 8; ++k) {
            // The void block's lanes are never wall: they read the bank's first texel.
            const COL_SPAN& lane = span[o * 8 + k];
            t[k] = lane.texPos;
            st[k] = lane.step;
            l[k] = static_cast<float>(std::max(lane.H - 1, 0));
            c[k] = lane.texel != nullptr ? COL_BANKOFFSET(lane.texel) : 0;
            e[k] = ceiling ? lane.ceilEnd - 1 : lane.wallEnd;
        }
        texPos[o] = _mm256_loadu_ps(t);
        step[o] = _mm256_loadu_ps(st);
        last[o] = _mm256_loadu_ps(l);
        column[o] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c));
        edge[o] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(e));
    }
    const __m256i flat = _mm256_set1_epi32(static_cast<int>(ceiling ? MAP_CC : MAP_FC));
    const auto* bank = reinterpret_cast<const int*>(&SPR_WT);
    uint32_t* out = &s.pixels[from * s.stride + c0];
    for (int r = from; r < to; ++r, out += s.stride) {
        const __m256i row = _mm256_set1_epi32(r);
#pragma GCC unroll 2
        for (int o = 0; o < OCTS; ++o) {
            // Wall from the column's ceilEnd on (row > ceilEnd - 1), or before its wallEnd.
            const __m256i wall =
                ceiling ? _mm256_cmpgt_epi32(row, edge[o]) : _mm256_cmpgt_epi32(edge[o], row);
            const __m256i at =
                _mm256_add_epi32(_mm256_cvttps_epi32(_mm256_min_ps(texPos[o], last[o])), column[o]);
            const __m256i texel = _mm256_i32gather_epi32(bank, at, 4);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * o),
                                _mm256_blendv_epi8(flat, texel, wall));
            texPos[o] = _mm256_add_ps(texPos[o], _mm256_and_ps(step[o], _mm256_castsi256_ps(wall)));
        }
    }
    for (int o = 0; o < OCTS; ++o) {
        float t[8];
        _mm256_storeu_ps(t, texPos[o]);
        for (int k = 0; k < 8; ++k) span[o * 8 + k].texPos = t[k];
    }
}

// Sixteen adjacent columns with AVX2, rows [ceilFrom, floorTo). Every column's ceiling
// ends by row 151 and its wall goes past it, so the sixteen are, from the top: ceiling,
// a band where some have reached their wall, rows of wall in all sixteen, a band where
// some have reached their floor, floor. Texel pairs where the walls are magnified enough
// (they pay from blocks of two rows on, measured), else a texel load per pixel.
__attribute__((target("avx2"))) void COL_TILE16(COL_SURFACE s, int c0, COL_SPAN* span, int ceilFrom,
                                                int floorTo) {
    constexpr int COLUMNS = 4 * COL_LANES;
    int minCeil = COL_HEIGHT, maxCeil = 0, minWall = COL_HEIGHT, maxWall = 0;
    bool paired = true;
    for (int l = 0; l < COLUMNS; ++l) {
        assert(span[l].ceilEnd <= COL_HORIZON + 1 && span[l].wallEnd >= COL_HORIZON + 1);
        minCeil = std::min(minCeil, span[l].ceilEnd);
        maxCeil = std::max(maxCeil, span[l].ceilEnd);
        minWall = std::min(minWall, span[l].wallEnd);
        maxWall = std::max(maxWall, span[l].wallEnd);
        paired = paired && span[l].H >= 2;
    }
    COL_FLAT16(s, c0, ceilFrom, minCeil, MAP_CC);
    const int rows = paired ? COL_PAIRROWS(span, COLUMNS) : 0;
    if (rows >= 2) {
        COL_OCTS q;
        COL_LOADOCTS(span, q);
        COL_WALLPAIRS16<COL_CEILBAND>(s, c0, minCeil, maxCeil, q, rows);
        COL_WALLPAIRS16<COL_ALLWALL>(s, c0, maxCeil, minWall, q, rows);
        COL_WALLPAIRS16<COL_FLOORBAND>(s, c0, minWall, maxWall, q, rows);
        COL_STOREOCTS(q, span);
    } else {
        COL_BAND16(s, c0, minCeil, maxCeil, span, true);
        if (maxCeil < minWall) {
            COL_WALLROWS<2>(s, c0, maxCeil, minWall, span);
            COL_WALLROWS<2>(s, c0 + 2 * COL_LANES, maxCeil, minWall, span + 2 * COL_LANES);
        }
        COL_BAND16(s, c0, minWall, maxWall, span, false);
    }
    COL_FLAT16(s, c0, maxWall, floorTo, MAP_FC);
}
#endif

// Sixteen adjacent columns, rows [ceilFrom, floorTo): with AVX2 as COL_TILE16 draws
// them, else eight at a time.
void COL_DRAW16(COL_SURFACE s, int c0, COL_SPAN* span, int ceilFrom, int floorTo) {
    constexpr int COLUMNS = 4 * COL_LANES;
#if COL_HAS_AVX2
    if (COL_AVX2) {
        COL_TILE16(s, c0, span, ceilFrom, floorTo);
        return;
    }
#endif
    for (int h = 0; h < COLUMNS; h += 2 * COL_LANES) {
        int ceilEnd = COL_HEIGHT, wallEnd = 0;
        for (int l = h; l < h + 2 * COL_LANES; ++l) {
            ceilEnd = std::min(ceilEnd, span[l].ceilEnd);
            wallEnd = std::max(wallEnd, span[l].wallEnd);
        }
        COL_FLAT8(s, c0 + h, ceilFrom, ceilEnd, MAP_CC);
        COL_FLAT8(s, c0 + h, wallEnd, floorTo, MAP_FC);
        COL_DRAW8(s, c0 + h, span + h, ceilEnd, wallEnd);
    }
}

} // namespace

void DRAW_COLUMN(int c, uint8_t hit, int side, float perpDist, float rayDirX, float rayDirY,
                 float posX, float posY) {
    assert(c >= 0 && c < COL_WIDTH);
    const COL_SPAN span = COL_PLAN(hit, side, perpDist, rayDirX, rayDirY, posX, posY);
    COL_DEPTH(c, span.depth);
    COL_DRAW1(COL_TARGET(), c, span);
}

// The fast path. Each column is first reduced to a plan of three runs (ceiling, wall,
// floor), so no pixel tests which run it is in, and its 301 depth entries are stored in
// one contiguous loop. Rows that are ceiling (or floor) in every column are then filled
// whole, and the frame is drawn in tiles of sixteen adjacent columns, 64 bytes of a row
// at a time (COL_DRAW16): with AVX2 eight columns to a register, else in groups of eight
// and four. Magnified walls go through texel pairs, the rest a texel load per pixel, the
// texPos chains of adjacent columns overlapping. Each column's texPos still starts as
// written and adds its step once per wall row, in order, so every pixel is the one
// DRAW_COLUMN writes.
void DRAW_COLUMNS(const RC_RAY* rays, float posX, float posY) {
    static_assert(COL_WIDTH % COL_LANES == 0);
    const COL_SURFACE s = COL_TARGET();
    COL_SPAN span[COL_WIDTH];
    int ceilRows = COL_HEIGHT, floorFrom = 0;
    for (int c = 0; c < COL_WIDTH; ++c) {
        const RC_RAY& ray = rays[c];
        span[c] = COL_PLAN(ray.hit, ray.side, ray.perpDist, ray.rayDirX, ray.rayDirY, posX, posY);
        COL_DEPTH(c, span[c].depth);
        ceilRows = std::min(ceilRows, span[c].ceilEnd);
        floorFrom = std::max(floorFrom, span[c].wallEnd);
    }
    COL_FILLROWS(s, 0, ceilRows, MAP_CC);
    COL_FILLROWS(s, floorFrom, COL_HEIGHT, MAP_FC);
    // Then, sixteen columns at a time (64 bytes of a row), the rows that are ceiling (or
    // floor) in all sixteen, then COL_DRAW16 for the rest of the sixteen.
    constexpr int TILE = 4 * COL_LANES;
    static_assert(COL_WIDTH % TILE == 0);
    for (int t0 = 0; t0 < COL_WIDTH; t0 += TILE) {
        int tileCeil = COL_HEIGHT, tileFloor = 0;
        for (int c = t0; c < t0 + TILE; ++c) {
            tileCeil = std::min(tileCeil, span[c].ceilEnd);
            tileFloor = std::max(tileFloor, span[c].wallEnd);
        }
        COL_FLAT16(s, t0, ceilRows, tileCeil, MAP_CC);
        COL_FLAT16(s, t0, tileFloor, floorFrom, MAP_FC);
        COL_DRAW16(s, t0, &span[t0], tileCeil, tileFloor);
    }
}
