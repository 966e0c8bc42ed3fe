// Depth buffer: each column's 301 entries written as one contiguous run of stores, and the
// running largest distance of the frame.
#include "render/depth.h"

#include "render/raycast.h"

#include <cassert>
#include <cstring>

alignas(64) int16_t ZBUFFER[SYS_WIDTH][SYS_HEIGHT + 1];
float ZBUFFERMDW = 0;

#ifndef NDEBUG
uint64_t ZB_RUNS[SIMD_LEVELS];
#endif

namespace {

// The last store of the column overlaps its neighbour with the same value.
[[gnu::always_inline]] inline void ZB_FILL(int c, float perpDist) {
    assert(c >= 0 && c < SYS_WIDTH);
    typedef int16_t ZB_V16S __attribute__((vector_size(32)));
    constexpr int LANES = 16;
    constexpr int ENTRIES = SYS_HEIGHT + 1;
    const auto depth = static_cast<int16_t>(100 * perpDist);
    int16_t* entry = ZBUFFER[c];
    ZB_V16S fill;
    for (int l = 0; l < LANES; ++l) fill[l] = depth;
    for (int r = 0; r + LANES <= ENTRIES; r += LANES) std::memcpy(entry + r, &fill, sizeof fill);
    std::memcpy(entry + ENTRIES - LANES, &fill, sizeof fill);
}

// Column c's depths and the frame's largest distance so far.
[[gnu::always_inline]] inline void ZB_DEPTH(int c, float perpDist) {
    ZB_FILL(c, perpDist);
    if (perpDist > ZBUFFERMDW) ZBUFFERMDW = perpDist;
}

} // namespace

void ZB_START() {
    ZBUFFERMDW = 0;
}

void ZB_COLUMN(int c, float perpDist) {
    ZB_DEPTH(c, perpDist);
}

void ZB_ALL(const RC_RAYARRAYS& rays) {
    SIMD_RAN(ZB_RUNS, SIMD_PORTABLE);
    ZB_START();
    for (int c = 0; c < SYS_WIDTH; ++c) ZB_DEPTH(c, rays.perpDist[c]);
}
