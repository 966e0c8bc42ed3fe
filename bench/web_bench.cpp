// The web benchmark's program: the frame step at the frame benchmark's poses and a fill of
// the frame's buffers, timed in turn, for bench/web_bench.js to run in node and Chromium.
#include "bench/textures.h"
#include "render/depth.h"
#include "render/frame.h"
#include "render/reference.h"
#include "render/screen.h"
#include "world/camera.h"
#include "world/map.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <emscripten.h>
#include <vector>

namespace {

// Node has no window: the frame goes into plain memory, with no padding.
uint32_t WEB_PIXELS[SYS_HEIGHT][SYS_WIDTH];
const SYS_ROWS WEB_FRAME{&WEB_PIXELS[0][0], SYS_WIDTH};

// The frame benchmark's poses: the start, standing still; the open field, the lettered
// enclosure and a wall cell of its x = 10 side, turning 5 degrees a frame.
struct WEB_POSE {
    const char* name;
    float x, y;
    bool turning;
};
constexpr WEB_POSE WEB_POSES[] = {{"start", 1.5f, 1.5f, false},
                                  {"open_field", 30.5f, 30.5f, true},
                                  {"enclosure", 15.5f, 15.5f, true},
                                  {"wall_cell", 10.5f, 15.5f, true}};
constexpr int WEB_POSECOUNT = sizeof WEB_POSES / sizeof *WEB_POSES;

// Per pose, the times of every frame step and of the fill before it, in milliseconds.
std::vector<double> WEB_FRAMES[WEB_POSECOUNT], WEB_FILLS[WEB_POSECOUNT];

// The fill baseline: every byte of the surface and of the depth buffer written once.
void WEB_FILL() {
    std::memset(WEB_PIXELS, 0, sizeof WEB_PIXELS);
    std::memset(ZBUFFER, 0, sizeof ZBUFFER);
}

// The camera's moves at every step: a turn to the right at a pose that turns.
CAM_MOVES WEB_MOVES{};

// The camera at the pose, heading 0, turning right if it turns.
void WEB_PLACE(int pose) {
    const WEB_POSE& p = WEB_POSES[pose];
    CAM_PLACE(p.x, p.y, 0);
    WEB_MOVES = {false, p.turning, false, false};
}

double WEB_MEDIAN(std::vector<double> samples) {
    if (samples.empty()) return 0;
    const auto middle = samples.begin() + static_cast<long>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

double WEB_MEAN(const std::vector<double>& samples) {
    double sum = 0;
    for (const double s : samples) sum += s;
    return samples.empty() ? 0 : sum / static_cast<double>(samples.size());
}

} // namespace

// The world and the synthetic textures, without SDL's video: the frame steps draw into
// WEB_FRAME.
int main() {
    DEFMAP();
    BENCH_FILLBANK();
    return 0;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE int WEB_NPOSES() {
    return WEB_POSECOUNT;
}

EMSCRIPTEN_KEEPALIVE const char* WEB_POSENAME(int pose) {
    return WEB_POSES[pose].name;
}

// frames frame steps (camera step and drawing) from the pose's start, each after a fill,
// both timed and kept.
EMSCRIPTEN_KEEPALIVE void WEB_ROUND(int pose, int frames) {
    WEB_PLACE(pose);
    for (int f = 0; f < frames; ++f) {
        const double t0 = emscripten_get_now();
        WEB_FILL();
        const double t1 = emscripten_get_now();
        CAM_STEP(WEB_MOVES);
        DRAW_RC(WEB_FRAME);
        const double t2 = emscripten_get_now();
        WEB_FILLS[pose].push_back(t1 - t0);
        WEB_FRAMES[pose].push_back(t2 - t1);
    }
}

// Forgets the samples kept: the rounds before are the warm-up.
EMSCRIPTEN_KEEPALIVE void WEB_CLEAR() {
    for (int pose = 0; pose < WEB_POSECOUNT; ++pose) {
        WEB_FRAMES[pose].clear();
        WEB_FILLS[pose].clear();
    }
}

// The medians, in microseconds, of the frame steps and of the fills kept at the pose; with
// mean set, their means, for a browser whose clock is too coarse for a median of one fill.
EMSCRIPTEN_KEEPALIVE double WEB_FRAMEUS(int pose, bool mean) {
    return 1e3 * (mean ? WEB_MEAN(WEB_FRAMES[pose]) : WEB_MEDIAN(WEB_FRAMES[pose]));
}
EMSCRIPTEN_KEEPALIVE double WEB_FILLUS(int pose, bool mean) {
    return 1e3 * (mean ? WEB_MEAN(WEB_FILLS[pose]) : WEB_MEDIAN(WEB_FILLS[pose]));
}

// A hash of every pixel, every depth and the largest distance of frames frame steps from
// the pose's start, drawn by the reference renderer if reference is set and else by the
// viewer's own kernels: two ways that draw the same frames give the same hash.
EMSCRIPTEN_KEEPALIVE uint32_t WEB_CHECK(int pose, int frames, bool reference) {
    WEB_PLACE(pose);
    uint32_t h = 2166136261u;
    const auto mix = [&h](uint32_t word) { h = (h ^ word) * 16777619u; };
    for (int f = 0; f < frames; ++f) {
        CAM_STEP(WEB_MOVES);
        if (reference) {
            REF_DRAW(WEB_FRAME);
        } else {
            DRAW_RC(WEB_FRAME);
        }
        for (const auto& row : WEB_PIXELS) {
            for (const uint32_t pixel : row) mix(pixel);
        }
        for (const auto& column : ZBUFFER) {
            for (const int16_t depth : column) mix(static_cast<uint16_t>(depth));
        }
        uint32_t largest;
        std::memcpy(&largest, &ZBUFFERMDW, sizeof largest);
        mix(largest);
    }
    return h;
}
}
