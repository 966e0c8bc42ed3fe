// Benchmarks of the viewer: the frame step and each vector level's kernels at fixed poses
// against the fastest fill of the frame's buffers in the same run, start-up time, peak memory,
// the slowest texture file's loading and a quit during the loading.
#include "app/shell.h"
#include "bench/textures.h"
#include "render/columns.h"
#include "render/depth.h"
#include "render/frame.h"
#include "render/raycast.h"
#include "tests/textures_bmp.h"
#include "textures/bank.h"
#include "textures/texture.h"
#include "world/camera.h"
#include "world/map.h"

#include <SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using BENCH_CLOCK = std::chrono::steady_clock;

std::string BENCH_DIR; // working directory with sprites/ holding synthetic 128 x 128 BMPs
std::string BENCH_SELF;

// Writes the synthetic textures as 24-bit BMP files into dir/sprites.
void BENCH_WRITESPRITES(const std::string& dir) {
    const std::string sprites = dir + "/sprites";
    mkdir(sprites.c_str(), 0755);
    for (int letter = 0; letter < SPR_LETTERS; ++letter) {
        const TTEXTURE t = BENCH_TEXTURE(letter);
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, TEX_SIZE, TEX_SIZE, 24, 0xFF0000,
                                              0x00FF00, 0x0000FF, 0);
        for (int y = 0; y < TEX_SIZE; ++y) {
            uint8_t* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < TEX_SIZE; ++x) {
                const uint32_t p = t.PIX[x][y];
                std::memcpy(row + 3 * x, &p, 3); // little-endian: blue, green, red
            }
        }
        const std::string path = sprites + "/w" + static_cast<char>('A' + letter) + ".bmp";
        SDL_SaveBMP(s, path.c_str());
        SDL_FreeSurface(s);
    }
}

// Starts the viewer's video and world from BENCH_DIR with standard output silenced (the
// texture report lines), then puts the synthetic textures into the bank.
void BENCH_START() {
    static bool started = false;
    if (started) return;
    fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    INITALL();
    fflush(stdout);
    dup2(saved, 1);
    close(null);
    close(saved);
    BENCH_FILLBANK();
    started = true;
}

// The fill baseline: nothing that draws a frame can be faster than writing every byte of
// the surface and of the depth buffer once. Several ways of writing them are timed at
// start-up (BENCH_PICKFILL) and the fastest is the fill every ratio is against. All use
// ordinary stores: non-temporal ones bypass the cache that the frame's next reader, the
// presentation, reads from.
using BENCH_FILLFN = void (*)(void* at, size_t bytes);

void BENCH_MEMSET(void* at, size_t bytes) {
    std::memset(at, 0, bytes);
}

#if defined(__x86_64__)
void BENCH_STOSB(void* at, size_t bytes) {
    asm volatile("rep stosb" : "+D"(at), "+c"(bytes) : "a"(0) : "memory");
}

// W-byte stores of zero: one unaligned at each end, aligned ones between. The empty asm
// keeps the compiler from turning the loop back into a call of memset.
template <size_t W> [[gnu::always_inline]] inline void BENCH_STORESOF(void* at, size_t bytes) {
    typedef char VEC __attribute__((vector_size(W)));
    auto* p = static_cast<char*>(at);
    char* const end = p + bytes;
    VEC zero = {};
    std::memcpy(p, &zero, W);
    for (char* q = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(p) + W) & ~(W - 1));
         q + W <= end; q += W) {
        asm("" : "+v"(zero));
        std::memcpy(__builtin_assume_aligned(q, W), &zero, W);
    }
    std::memcpy(end - W, &zero, W);
}
void BENCH_STORES16(void* at, size_t bytes) {
    BENCH_STORESOF<16>(at, bytes);
}
__attribute__((target("avx2"))) void BENCH_STORES32(void* at, size_t bytes) {
    BENCH_STORESOF<32>(at, bytes);
}
__attribute__((target("avx512f"))) void BENCH_STORES64(void* at, size_t bytes) {
    BENCH_STORESOF<64>(at, bytes);
}
#endif

struct BENCH_FILLWAY {
    const char* name;
    BENCH_FILLFN fill;
    double us; // its median at start-up
};
std::vector<BENCH_FILLWAY> BENCH_FILLWAYS;
BENCH_FILLWAY BENCH_FILLUSED{"memset", BENCH_MEMSET, 0};

// Writes the surface's rows and the depth buffer through fill.
void BENCH_FILLWITH(BENCH_FILLFN fill) {
    fill(SYS_SCREEN->pixels, static_cast<size_t>(SYS_SCREEN->pitch) * COL_HEIGHT);
    fill(ZBUFFER, sizeof ZBUFFER);
    benchmark::ClobberMemory();
}

void BENCH_FILL() {
    BENCH_FILLWITH(BENCH_FILLUSED.fill);
}

double BENCH_SECONDS(BENCH_CLOCK::time_point a, BENCH_CLOCK::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The p-th percentile of a run's samples. The median is steadier than the mean on a
// shared machine; the 10th percentile shows the machine at its quietest.
double BENCH_PERCENTILE(std::vector<double>& samples, int p) {
    if (samples.empty()) return 0;
    const size_t at = samples.size() * static_cast<size_t>(p) / 100;
    std::nth_element(samples.begin(), samples.begin() + static_cast<long>(at), samples.end());
    return samples[at];
}

// The camera's moves at every step of a benchmark: set by BENCH_POSE.
CAM_MOVES BENCH_MOVES{};

// Starts the viewer if need be and puts the camera at (x, y), heading 0, turning right if
// turning (5 degrees a frame) and standing still otherwise.
void BENCH_POSE(float x, float y, bool turning) {
    BENCH_START();
    CAM_PLACE(x, y, 0);
    BENCH_MOVES = {false, turning, false, false};
}

// The frame step (camera step and drawing, no flip) at a pose, alternating with the fill
// so both see the same machine. Reports the median frame and fill times and their ratio,
// and the ratio of their 10th percentiles.
void BM_FRAME(benchmark::State& state, float x, float y, bool turning) {
    BENCH_POSE(x, y, turning);
    std::vector<double> frames, fills;
    for (auto _ : state) {
        const auto t0 = BENCH_CLOCK::now();
        BENCH_FILL();
        const auto t1 = BENCH_CLOCK::now();
        CAM_STEP(BENCH_MOVES);
        DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN));
        benchmark::ClobberMemory();
        const auto t2 = BENCH_CLOCK::now();
        fills.push_back(BENCH_SECONDS(t0, t1));
        frames.push_back(BENCH_SECONDS(t1, t2));
        state.SetIterationTime(BENCH_SECONDS(t1, t2));
    }
    BENCH_MOVES = {};
    const double frame = BENCH_PERCENTILE(frames, 50);
    const double fill = BENCH_PERCENTILE(fills, 50);
    const double quietFrame = BENCH_PERCENTILE(frames, 10);
    const double quietFill = BENCH_PERCENTILE(fills, 10);
    state.counters["frame_us"] = 1e6 * frame;
    state.counters["fill_us"] = 1e6 * fill;
    state.counters["ratio"] = fill > 0 ? frame / fill : 0;
    state.counters["ratio_p10"] = quietFill > 0 ? quietFrame / quietFill : 0;
}

// Times each way of filling that the processor has, in turn, 4,001 rounds, and picks the
// one of the lowest median as the fill.
void BENCH_PICKFILL() {
    BENCH_START();
    BENCH_FILLWAYS = {{"memset", BENCH_MEMSET, 0}};
#if defined(__x86_64__)
    __builtin_cpu_init();
    BENCH_FILLWAYS.push_back({"rep stosb", BENCH_STOSB, 0});
    BENCH_FILLWAYS.push_back({"16-byte stores", BENCH_STORES16, 0});
    if (__builtin_cpu_supports("avx2"))
        BENCH_FILLWAYS.push_back({"32-byte stores", BENCH_STORES32, 0});
    if (__builtin_cpu_supports("avx512f"))
        BENCH_FILLWAYS.push_back({"64-byte stores", BENCH_STORES64, 0});
#endif
    std::vector<std::vector<double>> times(BENCH_FILLWAYS.size());
    for (int round = 0; round < 4001; ++round) {
        for (size_t w = 0; w < BENCH_FILLWAYS.size(); ++w) {
            const auto t0 = BENCH_CLOCK::now();
            BENCH_FILLWITH(BENCH_FILLWAYS[w].fill);
            times[w].push_back(BENCH_SECONDS(t0, BENCH_CLOCK::now()));
        }
    }
    for (size_t w = 0; w < BENCH_FILLWAYS.size(); ++w) {
        BENCH_FILLWAYS[w].us = 1e6 * BENCH_PERCENTILE(times[w], 50);
        if (w == 0 || BENCH_FILLWAYS[w].us < BENCH_FILLUSED.us) BENCH_FILLUSED = BENCH_FILLWAYS[w];
    }
}

// The poses: the start (1.5, 1.5, heading 0, standing still); the open field and the
// lettered enclosure, turning 5 degrees a frame so that every heading is covered; a
// camera inside a wall cell in the middle of the enclosure's x = 10 side, turning, which
// sees the neighbouring wall cells half a cell away and is the wall-heaviest pose.
// The same with the benchmark pinned to the processor it runs on, so that no move to
// another core (and its cold caches) lands in the samples.
void BM_PINNED(benchmark::State& state, float x, float y, bool turning) {
    cpu_set_t was, one;
    sched_getaffinity(0, sizeof was, &was);
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    BM_FRAME(state, x, y, turning);
    sched_setaffinity(0, sizeof was, &was);
}

BENCHMARK_CAPTURE(BM_FRAME, start, 1.5f, 1.5f, false)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FRAME, open_field, 30.5f, 30.5f, true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FRAME, enclosure, 15.5f, 15.5f, true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FRAME, wall_cell, 10.5f, 15.5f, true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PINNED, start, 1.5f, 1.5f, false)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PINNED, open_field, 30.5f, 30.5f, true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PINNED, enclosure, 15.5f, 15.5f, true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PINNED, wall_cell, 10.5f, 15.5f, true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The kernels of level l, each timed in turn on one frame: the march, the depth buffer, the
// plans, the flat fills and the tiles, into seconds[0 ... 4].
constexpr int BENCH_KERNELS = 5;
void BENCH_KERNELSOF(SIMD_LEVEL l, double (&seconds)[BENCH_KERNELS]) {
    const SIMD_KERNELS k = SIMD_AT(l);
    auto t = BENCH_CLOCK::now();
    int part = 0;
    const auto lap = [&] {
        benchmark::ClobberMemory();
        const auto now = BENCH_CLOCK::now();
        seconds[part++] = BENCH_SECONDS(t, now);
        t = now;
    };
    k.march();
    lap();
    k.depth(RC_RAYS);
    lap();
    k.plan(RC_RAYS, CAM_X, CAM_Y, COL_SPANS);
    lap();
    COL_BOUNDS tiles[COL_TILES_N];
    const SYS_ROWS s = SYS_SURFACEROWS(SYS_SCREEN);
    k.flats(s, COL_SPANS, tiles);
    lap();
    k.tile(s, 0, COL_SPANS, tiles, COL_TILES_N);
    lap();
}

// The parts of the frame at the level in use at the same poses, each against the fill: per
// iteration one camera step and the fill, then the whole frame (DRAW_RC) and its kernels
// one after another, which of the two goes first alternating from iteration to iteration.
// Reports the median fill (fill_us) and per part the median of its time over the median
// fill: part_rays, part_depth, part_plan, part_flats, part_walls, and frame for the whole.
void BM_PARTS(benchmark::State& state, float x, float y, bool turning) {
    BENCH_POSE(x, y, turning);
    static const char* const names[BENCH_KERNELS] = {"part_rays", "part_depth", "part_plan",
                                                     "part_flats", "part_walls"};
    std::vector<double> times[BENCH_KERNELS], frames, fills;
    bool wholeFirst = false;
    for (auto _ : state) {
        CAM_STEP(BENCH_MOVES);
        auto t0 = BENCH_CLOCK::now();
        BENCH_FILL();
        fills.push_back(BENCH_SECONDS(t0, BENCH_CLOCK::now()));
        for (int pass = 0; pass < 2; ++pass) {
            if ((pass == 0) == wholeFirst) {
                t0 = BENCH_CLOCK::now();
                DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN));
                benchmark::ClobberMemory();
                frames.push_back(BENCH_SECONDS(t0, BENCH_CLOCK::now()));
                continue;
            }
            double seconds[BENCH_KERNELS];
            BENCH_KERNELSOF(SIMD_USED, seconds);
            for (int p = 0; p < BENCH_KERNELS; ++p) times[p].push_back(seconds[p]);
        }
        wholeFirst = !wholeFirst;
    }
    BENCH_MOVES = {};
    const double fill = BENCH_PERCENTILE(fills, 50);
    state.counters["fill_us"] = 1e6 * fill;
    for (int p = 0; p < BENCH_KERNELS; ++p) {
        state.counters[names[p]] = fill > 0 ? BENCH_PERCENTILE(times[p], 50) / fill : 0;
    }
    state.counters["frame"] = fill > 0 ? BENCH_PERCENTILE(frames, 50) / fill : 0;
}
BENCHMARK_CAPTURE(BM_PARTS, start, 1.5f, 1.5f, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PARTS, open_field, 30.5f, 30.5f, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PARTS, enclosure, 15.5f, 15.5f, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PARTS, wall_cell, 10.5f, 15.5f, true)->Unit(benchmark::kMicrosecond);

// The frame step against the distance d to the wall straight ahead, the work growing with
// it: the camera at (65 - d, 40.5), standing still, facing +x, towards the west face of
// the east border (x = 65), across a row that is open from border to border. Registered
// in main as SWEEP/ahead_<d>.
constexpr float BENCH_AHEAD[] = {0.25f, 1, 8, 32, 63};

void BM_SWEEP(benchmark::State& state, float d) {
    BM_FRAME(state, static_cast<float>(MAP_SIZE - 1) - d, 40.5f, false);
}

// Every level the processor runs, at the same poses: per iteration one camera step, then
// the fill and, for each level in turn (the order rotating from iteration to iteration, so
// that none always follows another), the whole frame and then its kernels one by one.
// Reports per level its median frame (<level>_us) and that over the fill's median
// (<level>_fill); and for each level above the portable one, per kernel, the median over
// iterations of its time over the portable kernel's in the same iteration (<level>_rays,
// _depth, _plan, _flats, _walls: below 1 is faster) and, where the level has a kernel of its
// own, over the level below's (<level>_below_<kernel>; a kernel kept from below would only
// measure the noise), and the same for the whole frame (<level>_frame, <level>_below_frame).
void BM_LEVELS(benchmark::State& state, float x, float y, bool turning) {
    BENCH_POSE(x, y, turning);
    const SIMD_LEVEL used = SIMD_USED;
    const int n = SIMD_BEST + 1;
    constexpr int parts = BENCH_KERNELS + 1; // the kernels, then the whole frame
    static const char* const names[parts] = {"rays", "depth", "plan", "flats", "walls", "frame"};
    std::vector<double> frames[SIMD_LEVELS], fills, portable[SIMD_LEVELS][parts],
        below[SIMD_LEVELS][parts];
    int turn = 0;
    for (auto _ : state) {
        CAM_STEP(BENCH_MOVES);
        const auto t0 = BENCH_CLOCK::now();
        BENCH_FILL();
        fills.push_back(BENCH_SECONDS(t0, BENCH_CLOCK::now()));
        double seconds[SIMD_LEVELS][parts];
        for (int i = 0; i < n; ++i) {
            const auto l = static_cast<SIMD_LEVEL>((i + turn) % n);
            SIMD_USE(l);
            const auto t1 = BENCH_CLOCK::now();
            DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN));
            benchmark::ClobberMemory();
            seconds[l][BENCH_KERNELS] = BENCH_SECONDS(t1, BENCH_CLOCK::now());
            double kernels[BENCH_KERNELS];
            BENCH_KERNELSOF(l, kernels);
            std::copy(kernels, kernels + BENCH_KERNELS, seconds[l]);
        }
        turn = (turn + 1) % n;
        for (int l = 0; l < n; ++l) {
            frames[l].push_back(seconds[l][BENCH_KERNELS]);
            for (int p = 0; l > 0 && p < parts; ++p) {
                portable[l][p].push_back(seconds[l][p] / seconds[0][p]);
                below[l][p].push_back(seconds[l][p] / seconds[l - 1][p]);
            }
        }
    }
    SIMD_USE(used);
    BENCH_MOVES = {};
    const double fill = BENCH_PERCENTILE(fills, 50);
    for (int l = 0; l < n; ++l) {
        const std::string name = SIMD_NAMES[l];
        const double median = BENCH_PERCENTILE(frames[l], 50);
        state.counters[name + "_us"] = 1e6 * median;
        state.counters[name + "_fill"] = fill > 0 ? median / fill : 0;
        if (l == 0) continue;
        const SIMD_KERNELS k = SIMD_AT(static_cast<SIMD_LEVEL>(l));
        const SIMD_KERNELS b = SIMD_AT(static_cast<SIMD_LEVEL>(l - 1));
        const bool own[BENCH_KERNELS] = {k.march != b.march, k.depth != b.depth, k.plan != b.plan,
                                         k.flats != b.flats, k.tile != b.tile};
        for (int p = 0; p < parts; ++p) {
            state.counters[name + "_" + names[p]] = BENCH_PERCENTILE(portable[l][p], 50);
            if (p == BENCH_KERNELS || own[p]) {
                state.counters[name + "_below_" + names[p]] = BENCH_PERCENTILE(below[l][p], 50);
            }
        }
    }
}
BENCHMARK_CAPTURE(BM_LEVELS, start, 1.5f, 1.5f, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LEVELS, open_field, 30.5f, 30.5f, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LEVELS, enclosure, 15.5f, 15.5f, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LEVELS, wall_cell, 10.5f, 15.5f, true)->Unit(benchmark::kMicrosecond);

double BENCH_NOW() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Spawns argv from BENCH_DIR under the dummy driver, standard output to /dev/null.
pid_t BENCH_SPAWN(char* const argv[]) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Start-up: from spawning a fresh process to its first flip, textures loaded from files.
// The child (this binary with --startup-child) runs the viewer's own start-up and first
// frame and reports the monotonic time just after the flip through a pipe.
void BM_STARTUP(benchmark::State& state) {
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("pipe failed");
            break;
        }
        std::string fd = std::to_string(fds[1]);
        char* argv[] = {BENCH_SELF.data(), const_cast<char*>("--startup-child"), fd.data(),
                        nullptr};
        const double t0 = BENCH_NOW();
        const pid_t pid = BENCH_SPAWN(argv);
        close(fds[1]);
        double flipped = 0;
        const bool got = pid > 0 && read(fds[0], &flipped, sizeof flipped) == sizeof flipped;
        close(fds[0]);
        int status = 0;
        if (pid > 0) waitpid(pid, &status, 0);
        if (!got) {
            state.SkipWithError("the child reported no flip");
            break;
        }
        state.SetIterationTime(flipped - t0);
    }
}
BENCHMARK(BM_STARTUP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The peak resident memory in KB of the running process pid since it started its program
// (VmHWM), or -1. Not the child's ru_maxrss: a child spawned from this process counts this
// process's own peak until its exec, which grows with the benchmarks run before.
long BENCH_HWMKB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// Peak resident memory of the viewer itself: a run of about a second (some 30 frames)
// under the dummy driver, ended by SIGTERM, which SDL turns into a quit request.
void BM_PEAK_RSS(benchmark::State& state) {
    long peakKB = 0;
    for (auto _ : state) {
        char* argv[] = {const_cast<char*>(GC_VIEWER), nullptr};
        const pid_t pid = BENCH_SPAWN(argv);
        if (pid <= 0) {
            state.SkipWithError("cannot start the viewer");
            break;
        }
        usleep(1000000);
        const long hwmKB = BENCH_HWMKB(pid);
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || hwmKB < 0) {
            state.SkipWithError("the viewer did not end cleanly, or its peak could not be read");
            break;
        }
        peakKB = std::max(peakKB, hwmKB);
    }
    state.counters["peak_rss_MB"] = static_cast<double>(peakKB) / 1024.0;
    state.counters["under_16MB"] = peakKB < 16 * 1024 ? 1 : 0;
}
BENCHMARK(BM_PEAK_RSS)->Iterations(3)->Unit(benchmark::kMillisecond);

// The slowest texture file to load: the longest run-length encoding of a 4096 x 4096 image,
// every pixel skipped by a move of one (64 MiB), written to path once.
void BENCH_WRITESLOWEST(const std::string& path) {
    if (access(path.c_str(), R_OK) == 0) return;
    std::vector<uint8_t> file = BMP_FILE(
        {.W = 4096, .H = 4096, .BITS = 8, .HEADERONLY = true, .COLOURS = 16, .COMPRESSION = 1});
    for (int row = 0; row < 4096; ++row) {
        for (int x = 0; x < 4096; ++x) file.insert(file.end(), {0, 2, 1, 0});
        file.insert(file.end(), {0, 0});
    }
    file.insert(file.end(), {0, 1});
    BMP_SAVE(path.c_str(), file);
}

// Its loading, as the viewer loads a texture file: opened, checked, decoded by SDL.
void BM_TEXTURE_SLOWEST(benchmark::State& state) {
    const std::string path = BENCH_DIR + "/slowest.bmp";
    BENCH_WRITESLOWEST(path);
    static TTEXTURE t;
    for (auto _ : state) {
        std::string why;
        const int fd = EXISTFILE(path.c_str(), why);
        TEX_FIGURES figures{};
        if (fd < 0 || TEX_READ(fd, t, figures) != nullptr) {
            state.SkipWithError("the slowest texture file did not load");
            break;
        }
    }
}
BENCHMARK(BM_TEXTURE_SLOWEST)->Iterations(5)->Unit(benchmark::kMillisecond);

// From a SIGTERM during the loading to the viewer's end: 26 textures of the slowest kind,
// the signal 0.2 s into the run, inside the first file's decoding.
void BM_QUIT_LOADING(benchmark::State& state) {
    const std::string dir = BENCH_DIR + "/slow";
    const std::string sprites = dir + "/sprites";
    mkdir(dir.c_str(), 0755);
    mkdir(sprites.c_str(), 0755);
    BENCH_WRITESLOWEST(BENCH_DIR + "/slowest.bmp");
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        symlink((BENCH_DIR + "/slowest.bmp").c_str(), (sprites + "/w" + letter + ".bmp").c_str());
    for (auto _ : state) {
        char* argv[] = {const_cast<char*>(GC_VIEWER), nullptr};
        if (chdir(dir.c_str()) != 0) break;
        const pid_t pid = BENCH_SPAWN(argv);
        if (chdir(BENCH_DIR.c_str()) != 0 || pid <= 0) {
            state.SkipWithError("cannot start the viewer");
            break;
        }
        usleep(200000);
        const double t0 = BENCH_NOW();
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        state.SetIterationTime(BENCH_NOW() - t0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the viewer did not end cleanly");
            break;
        }
    }
}
BENCHMARK(BM_QUIT_LOADING)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int BENCH_CHILD(int fd) {
    INITALL();
    DRAW_ALL();
    const double flipped = BENCH_NOW();
    const bool ok = write(fd, &flipped, sizeof flipped) == sizeof flipped;
    SDL_Quit();
    return ok ? 0 : 1;
}

// The processor in words: its model name, family and model (in decimal, as /proc/cpuinfo
// gives them), its vector extensions AVX2 and AVX-512 (the foundation, AVX512F) where the
// system lets programs use them, and the vector level the frame is drawn at. How far the frame
// stays above the fill depends on the processor: on how fast it fills memory above all.
std::string BENCH_PROCESSOR() {
#if defined(__x86_64__)
    unsigned regs[12] = {};
    std::string name;
    if (__get_cpuid(0x80000000, &regs[0], &regs[1], &regs[2], &regs[3]) && regs[0] >= 0x80000004) {
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            __get_cpuid(0x80000002 + leaf, &regs[4 * leaf], &regs[4 * leaf + 1],
                        &regs[4 * leaf + 2], &regs[4 * leaf + 3]);
            name.append(reinterpret_cast<const char*>(&regs[4 * leaf]), 16);
        }
        name.erase(name.find_last_not_of(std::string(" \0", 2)) + 1);
        name.erase(0, name.find_first_not_of(' '));
    }
    if (name.empty()) name = "a processor with no model name";
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __get_cpuid(1, &eax, &ebx, &ecx, &edx);
    // The extended family and model count where the base family is 15 (and, for the model,
    // 6), as the processors' manuals say.
    const unsigned baseFamily = (eax >> 8) & 0xF, baseModel = (eax >> 4) & 0xF;
    const unsigned family = baseFamily == 0xF ? baseFamily + ((eax >> 20) & 0xFF) : baseFamily;
    const unsigned model =
        baseFamily == 0xF || baseFamily == 6 ? baseModel + (((eax >> 16) & 0xF) << 4) : baseModel;
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    const bool avx512 = __builtin_cpu_supports("avx512f") != 0;
    const std::string vectors = avx2 && avx512 ? "AVX2 and AVX-512"
                                : avx2         ? "AVX2, no AVX-512"
                                : avx512       ? "AVX-512, no AVX2"
                                               : "neither AVX2 nor AVX-512";
    return name + ", family " + std::to_string(family) + " model " + std::to_string(model) + ", " +
           vectors + ", drawn at the " + SIMD_NAMES[SIMD_USED] + " level";
#else
    return std::string("not x86-64, drawn at the ") + SIMD_NAMES[SIMD_USED] + " level";
#endif
}

// A figure to three significant digits, or two decimals below 10; whole numbers as they
// are.
std::string BENCH_FIGURE(double v) {
    char text[32];
    const double a = std::fabs(v);
    const char* format = a >= 100 || v == std::floor(v) ? "%.0f" : a >= 10 ? "%.1f" : "%.2f";
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// The fill in words: the fastest way, then each way's median at start-up.
std::string BENCH_FILLWORDS() {
    std::string line = "the fill is " + std::string(BENCH_FILLUSED.name) + ", fastest of";
    for (const BENCH_FILLWAY& w : BENCH_FILLWAYS) {
        line += std::string(&w == &BENCH_FILLWAYS.front() ? " " : ", ") + w.name + " " +
                BENCH_FIGURE(w.us) + " us";
    }
    return line + " (ordinary stores)";
}

constexpr size_t BENCH_LINE = 100;   // the widest line the benchmark prints
constexpr int BENCH_NAME_WIDTH = 19; // VARIANTS/open_field

// Writes a line; one wider than BENCH_LINE is cut at its last space before the limit and
// goes on indented.
void BENCH_PRINT(std::ostream& out, std::string line) {
    while (line.size() > BENCH_LINE) {
        size_t cut = line.rfind(' ', BENCH_LINE);
        if (cut == std::string::npos || cut < BENCH_LINE / 4) cut = BENCH_LINE;
        out << line.substr(0, cut) << '\n';
        const size_t rest = line.find_first_not_of(' ', cut);
        line = rest == std::string::npos ? "" : "    " + line.substr(rest);
    }
    out << line << '\n' << std::flush;
}

// The console table, at most BENCH_LINE characters a line: each benchmark's short name
// (no "BM_", "/manual_time" or "/iterations:N"), its times and iterations, then its
// counters; counters that do not fit on that line go on below it, one line for each
// group of names with the same prefix (a vector level's). The library's context comes
// first, one line each, with its warnings in plain words.
class BENCH_REPORTER : public benchmark::BenchmarkReporter {
  public:
    bool ReportContext(const Context& context) override {
        std::ostream& out = GetOutputStream();
        const benchmark::CPUInfo& cpu = context.cpu_info;
        char when[32] = {};
        const time_t now = time(nullptr);
        tm local{};
        strftime(when, sizeof when, "%Y-%m-%d %H:%M", localtime_r(&now, &local));
        std::string line = "frame bench: " + std::string(when) + ", " +
                           std::to_string(cpu.num_cpus) + " CPUs at " +
                           BENCH_FIGURE(cpu.cycles_per_second / 1e6) + " MHz";
        if (!cpu.load_avg.empty()) {
            line += ", load average";
            for (const double load : cpu.load_avg) line += " " + BENCH_FIGURE(load);
        }
        BENCH_PRINT(out, line);
        BENCH_PRINT(out, "frame bench: " + BENCH_PROCESSOR());
        BENCH_PRINT(out, "frame bench: " + BENCH_FILLWORDS());
        if (!cpu.caches.empty()) {
            line = "frame bench: caches";
            for (const auto& cache : cpu.caches) {
                const std::string kind = cache.type == "Data"          ? "d"
                                         : cache.type == "Instruction" ? "i"
                                                                       : "";
                const int kib = cache.size / 1024;
                line += (&cache == &cpu.caches.front() ? " L" : ", L") +
                        std::to_string(cache.level) + kind + " " +
                        (kib >= 1024 && kib % 1024 == 0 ? std::to_string(kib / 1024) + " MiB"
                                                        : std::to_string(kib) + " KiB");
            }
            BENCH_PRINT(out, line);
        }
        // The library's own warnings. The debug-build one is about the library alone: the
        // loop that counts the iterations is inlined from its header into this file, which
        // is compiled like the viewer's code that it times.
        std::ostringstream basic;
        PrintBasicContext(&basic, context);
        std::istringstream lines(basic.str());
        const std::string warning = "***WARNING*** ";
        while (std::getline(lines, line)) {
            if (line.rfind(warning, 0) != 0) continue;
            if (line.find("built as DEBUG") != std::string::npos) {
#ifdef __OPTIMIZE__
                line = "libbenchmark is Debian's DEBUG build; our timing loop is compiled with "
                       "optimisation";
#else
                line = "this benchmark is compiled without optimisation: its times mean little";
#endif
            } else if (line.find("CPU scaling") != std::string::npos) {
                line = "CPU frequency scaling is on: the times may be noisy";
            } else {
                line.erase(0, warning.size());
            }
            BENCH_PRINT(out, "frame bench: " + line);
        }
        char header[128];
        std::snprintf(header, sizeof header, "%-*s %7s %7s %10s %s", BENCH_NAME_WIDTH, "benchmark",
                      "time", "CPU", "iterations", "counters");
        BENCH_PRINT(out, header);
        return true;
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) BENCH_ROW(run);
    }

  private:
    void BENCH_ROW(const Run& run) {
        std::ostream& out = GetOutputStream();
        std::string name = run.run_name.function_name;
        if (name.rfind("BM_", 0) == 0) name.erase(0, 3);
        if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
        if (!run.run_name.threads.empty()) name += "/" + run.run_name.threads;
        if (run.run_type == Run::RT_Aggregate) name += "_" + run.aggregate_name;
        char row[256];
        if (run.error_occurred) {
            std::snprintf(row, sizeof row, "%-*s error: %s", BENCH_NAME_WIDTH, name.c_str(),
                          run.error_message.c_str());
            BENCH_PRINT(out, row);
            return;
        }
        const std::string unit = benchmark::GetTimeUnitString(run.time_unit);
        std::snprintf(row, sizeof row, "%-*s %7s %7s %10lld", BENCH_NAME_WIDTH, name.c_str(),
                      (BENCH_FIGURE(run.GetAdjustedRealTime()) + " " + unit).c_str(),
                      (BENCH_FIGURE(run.GetAdjustedCPUTime()) + " " + unit).c_str(),
                      static_cast<long long>(run.iterations));
        // A line goes on with the next counter while it fits, and breaks before a group
        // of counters (names with one prefix) that would not fit whole; once broken, each
        // group starts a line.
        std::vector<std::pair<std::string, std::string>> cells; // prefix, "name=value"
        for (const auto& [key, counter] : run.counters) {
            cells.emplace_back(key.substr(0, key.find('_')),
                               key + "=" + BENCH_FIGURE(counter.value));
        }
        std::string line = row;
        bool broken = false;
        for (size_t i = 0; i < cells.size(); ++i) {
            size_t group = 0;
            const bool starts = i == 0 || cells[i].first != cells[i - 1].first;
            if (starts) {
                for (size_t j = i; j < cells.size() && cells[j].first == cells[i].first; ++j) {
                    group += 1 + cells[j].second.size();
                }
            }
            const size_t need = std::max(group, 1 + cells[i].second.size());
            if (i > 0 && (line.size() + need > BENCH_LINE || (broken && starts))) {
                BENCH_PRINT(out, line);
                line = "   ";
                broken = true;
            }
            line += " " + cells[i].second;
        }
        BENCH_PRINT(out, line);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--startup-child") == 0) {
        return BENCH_CHILD(std::atoi(argv[2]));
    }
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;
    BENCH_SELF = self;
    char dir[] = "/tmp/gridcaster-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) return 1;
    BENCH_DIR = dir;
    BENCH_WRITESPRITES(BENCH_DIR);
    if (chdir(BENCH_DIR.c_str()) != 0) return 1;
    setenv("SDL_VIDEODRIVER", "dummy", 1);

    // The library's own output for any other format asked for (read before the library
    // takes its options out of argv).
    bool console = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--benchmark_format=", 0) == 0) console = arg == "--benchmark_format=console";
    }
    for (const float d : BENCH_AHEAD) {
        const std::string name = "BM_SWEEP/ahead_" + BENCH_FIGURE(d);
        benchmark::RegisterBenchmark(name.c_str(), BM_SWEEP, d)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    BENCH_PICKFILL();
    benchmark::AddCustomContext("processor", BENCH_PROCESSOR());
    benchmark::AddCustomContext("fill", BENCH_FILLWORDS());
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    BENCH_REPORTER reporter;
    benchmark::RunSpecifiedBenchmarks(console ? &reporter : nullptr);
    benchmark::Shutdown();

    std::error_code ignored;
    std::filesystem::remove_all(BENCH_DIR, ignored);
    return 0;
}
