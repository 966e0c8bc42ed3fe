// Differential test of the frame: every vector level the processor runs, kernel by kernel
// and whole frames, against the reference renderer (one ray and one column at a time), for
// thousands of poses.
#include "app/shell.h"
#include "render/columns.h"
#include "render/frame.h"
#include "render/raycast.h"
#include "render/reference.h"
#include "render/trace.h"
#include "tests/harness.h"
#include "textures/bank.h"
#include "world/camera.h"
#include "world/map.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The reference frame: what the reference renderer draws, with the rays it casts.
struct REF_FRAME {
    uint32_t pixel[COL_HEIGHT][COL_WIDTH];
    int16_t depth[COL_WIDTH][COL_HEIGHT + 1];
    RC_RAY ray[COL_WIDTH];
    float mdw;
};

void POISON();

// Draws the current pose with the reference renderer and keeps its frame in f.
void REF_FRAMEOF(REF_FRAME& f) {
    POISON();
    REF_DRAW(SYS_SURFACEROWS(SYS_SCREEN));
    for (int r = 0; r < COL_HEIGHT; ++r) {
        std::memcpy(f.pixel[r],
                    static_cast<const uint8_t*>(SYS_SCREEN->pixels) + r * SYS_SCREEN->pitch,
                    sizeof f.pixel[r]);
    }
    std::memcpy(f.depth, ZBUFFER, sizeof f.depth);
    f.mdw = ZBUFFERMDW;
    float cameraX = -1.0f;
    for (int c = 0; c < COL_WIDTH; ++c) {
        f.ray[c] = RC_CAST(cameraX);
        cameraX = cameraX + 0.005f;
    }
}

// ---- Fixture: a bank of textures of many sizes, random texels. ----

struct SIZE {
    int w, h;
};
constexpr SIZE SIZES[] = {{128, 128}, {1, 1},   {101, 50}, {128, 1}, {1, 128},  {64, 64},
                          {3, 127},   {127, 3}, {50, 101}, {2, 2},   {128, 77}, {99, 128}};

// Fills the bank with random textures, letter i getting SIZES[(i + shift) % count]; the
// unused part of each array holds a marker colour that must never show.
void FILL_BANK(int shift, std::mt19937& rng) {
    for (int letter = 0; letter < SPR_LETTERS; ++letter) {
        const SIZE size = SIZES[(letter + shift) % std::size(SIZES)];
        auto t = std::make_unique<TTEXTURE>();
        t->W = static_cast<uint8_t>(size.w);
        t->H = static_cast<uint8_t>(size.h);
        for (int x = 0; x < TEX_SIZE; ++x) {
            for (int y = 0; y < TEX_SIZE; ++y) {
                t->PIX[x][y] = x < size.w && y < size.h ? static_cast<uint32_t>(rng()) : 0xDEADBEEF;
            }
        }
        SPR_WT[0][letter] = *t;
        DARKWALL(*t, SPR_WT[1][letter]);
    }
}

struct POSE {
    float x, y;
    uint16_t dir;
    // When set, the direction vector is (vx, vy) instead of the heading's.
    bool direct = false;
    float vx = 0, vy = 0;
};

std::string DESCRIBE(const POSE& p) {
    char text[160];
    std::snprintf(text, sizeof text, "pose (%.9g, %.9g) dir %u%s (%.9g, %.9g)",
                  static_cast<double>(p.x), static_cast<double>(p.y), p.dir,
                  p.direct ? " direct" : "", static_cast<double>(p.vx), static_cast<double>(p.vy));
    return text;
}

void PLACE(const POSE& p) {
    CAM_PLACE(p.x, p.y, p.dir);
    if (p.direct) {
        // A direction no whole-degree heading gives, to reach rays with an exactly zero
        // component.
        CAM_VX = p.vx;
        CAM_VY = p.vy;
    }
}

// The cameraX of column c as DRAW_RC accumulates it.
float CAMERA_X(int c) {
    float x = -1.0f;
    for (int i = 0; i < c; ++i) x = x + 0.005f;
    return x;
}

std::vector<POSE> POSES() {
    std::vector<POSE> poses;
    std::mt19937 rng(20261222);
    std::uniform_real_distribution<float> anywhere(CAM_MIN, CAM_MAX);
    std::uniform_int_distribution<int> heading(0, 359);
    // Random positions and headings over the whole interior.
    for (int i = 0; i < 1500; ++i) {
        poses.push_back({anywhere(rng), anywhere(rng), static_cast<uint16_t>(heading(rng))});
    }
    // Near walls, on cell boundaries and inside wall cells: the enclosure's walls (x 10 and
    // 20, y 10, from 10 to 20), the void block at [3][1], the border.
    const float lines[] = {1.0f,     1.0001f, 1.01f,   2.9999f, 3.0f,     3.5f,  4.0f,
                           4.0001f,  9.999f,  9.9999f, 10.0f,   10.0001f, 10.5f, 10.999f,
                           11.0f,    11.001f, 15.5f,   19.999f, 20.0f,    20.5f, 21.0f,
                           21.0001f, 64.0f,   64.5f,   64.999f};
    std::uniform_int_distribution<size_t> line(0, std::size(lines) - 1);
    for (int i = 0; i < 1500; ++i) {
        const float x = i % 3 == 0 ? anywhere(rng) : lines[line(rng)];
        const float y = i % 3 == 1 ? anywhere(rng) : lines[line(rng)];
        poses.push_back({x, y, static_cast<uint16_t>(heading(rng))});
    }
    // Exactly axis-aligned headings, by degree and as exact unit vectors.
    const float spots[][2] = {{1.5f, 1.5f},   {30.5f, 30.5f}, {15.5f, 15.5f}, {10.5f, 15.5f},
                              {11.0f, 11.0f}, {20.0f, 19.0f}, {2.5f, 1.0f},   {64.999f, 1.0f}};
    for (const auto& s : spots) {
        for (uint16_t dir : {0, 90, 180, 270}) poses.push_back({s[0], s[1], dir});
        const float units[][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        for (const auto& u : units) poses.push_back({s[0], s[1], 0, true, u[0], u[1]});
        // Directions that make one column's ray exactly zero along x (then along y).
        for (int c : {0, 57, 200, 201, 399}) {
            const float plX = -1.0f * CAM_FOV;
            poses.push_back({s[0], s[1], 0, true, -(CAMERA_X(c) * plX), 1.0f});
            const float plY = CAM_FOV * 1.0f;
            poses.push_back({s[0], s[1], 0, true, 1.0f, -(CAMERA_X(c) * plY)});
        }
    }
    return poses;
}

// Poisons the frame's buffers so that anything left unwritten shows.
void POISON() {
    std::memset(SYS_SCREEN->pixels, 0xA5, static_cast<size_t>(SYS_SCREEN->pitch) * COL_HEIGHT);
    std::memset(ZBUFFER, 0x5A, sizeof ZBUFFER);
}

// Compares the surface and ZBUFFER with the reference; describes the first difference.
std::string DIFFER(const REF_FRAME& f) {
    for (int r = 0; r < COL_HEIGHT; ++r) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(SYS_SCREEN->pixels) + r * SYS_SCREEN->pitch);
        for (int c = 0; c < COL_WIDTH; ++c) {
            if (row[c] != f.pixel[r][c]) {
                char text[96];
                std::snprintf(text, sizeof text, "pixel row %d column %d: %08X, expected %08X", r,
                              c, row[c], f.pixel[r][c]);
                return text;
            }
        }
    }
    for (int c = 0; c < COL_WIDTH; ++c) {
        for (int r = 0; r <= COL_HEIGHT; ++r) {
            if (ZBUFFER[c][r] != f.depth[c][r]) {
                return "ZBUFFER[" + std::to_string(c) + "][" + std::to_string(r) +
                       "]: " + std::to_string(ZBUFFER[c][r]) + ", expected " +
                       std::to_string(f.depth[c][r]);
            }
        }
    }
    return "";
}

// Every level's plans of the reference's rays against COL_PLAN's, field by field and bit for
// bit, fields that no pixel shows included. Describes the first difference.
std::string PLANS_DIFFER(const REF_FRAME& f) {
    static COL_SPAN want[COL_WIDTH], got[COL_WIDTH];
    // The plans read the frame's rays as arrays, one per field.
    static RC_RAYARRAYS rays;
    for (int c = 0; c < COL_WIDTH; ++c) {
        rays.hit[c] = f.ray[c].hit;
        rays.mapX[c] = f.ray[c].mapX;
        rays.mapY[c] = f.ray[c].mapY;
        rays.side[c] = f.ray[c].side;
        rays.perpDist[c] = f.ray[c].perpDist;
        rays.rayDirX[c] = f.ray[c].rayDirX;
        rays.rayDirY[c] = f.ray[c].rayDirY;
    }
    for (int c = 0; c < COL_WIDTH; ++c) {
        COL_PLAN(rays.hit[c], rays.side[c], rays.perpDist[c], rays.rayDirX[c], rays.rayDirY[c],
                 CAM_X, CAM_Y, want[c]);
    }
    for (int l = 0; l <= SIMD_BEST; ++l) {
        std::memset(got, 0xA5, sizeof got);
        COL_PLANS[l](rays, CAM_X, CAM_Y, got);
        for (int c = 0; c < COL_WIDTH; ++c) {
            const COL_SPAN &a = got[c], &b = want[c];
            const char* field =
                a.texel != b.texel                                                       ? "texel"
                : a.ceilEnd != b.ceilEnd                                                 ? "ceilEnd"
                : a.wallEnd != b.wallEnd                                                 ? "wallEnd"
                : a.H != b.H                                                             ? "H"
                : std::bit_cast<uint32_t>(a.texPos) != std::bit_cast<uint32_t>(b.texPos) ? "texPos"
                : std::bit_cast<uint32_t>(a.step) != std::bit_cast<uint32_t>(b.step)     ? "step"
                                                                                         : nullptr;
            if (field != nullptr) {
                return std::string(SIMD_NAMES[l]) + ": " + field + " of column " +
                       std::to_string(c);
            }
        }
    }
    return "";
}

// Puts level l's kernel of family f (0 march, 1 depth, 2 plan, 3 flat fills, 4 tiles) into
// kernels k, the others left as they are. Returns false where that kernel is the level
// below's, so that only a level's own kernels are tried alone.
template <typename FN> bool SWAP_ONE(FN& into, FN own, FN below, int l) {
    into = own;
    return l == 0 || own != below;
}

bool SWAP_KERNEL(SIMD_KERNELS& k, int l, int f) {
    const SIMD_KERNELS own = SIMD_AT(static_cast<SIMD_LEVEL>(l));
    const SIMD_KERNELS below = SIMD_AT(static_cast<SIMD_LEVEL>(l > 0 ? l - 1 : 0));
    switch (f) {
    case 0:
        return SWAP_ONE(k.march, own.march, below.march, l);
    case 1:
        return SWAP_ONE(k.depth, own.depth, below.depth, l);
    case 2:
        return SWAP_ONE(k.plan, own.plan, below.plan, l);
    case 3:
        return SWAP_ONE(k.flats, own.flats, below.flats, l);
    default:
        return SWAP_ONE(k.tile, own.tile, below.tile, l);
    }
}
constexpr const char* FAMILIES[] = {"march", "depth", "plan", "flat fills", "tiles"};

class PerfDifferential : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        TEST_START(TEST_SOURCEDIR());
        saved_level = SIMD_USED;
        saved.reset(new TTEXTURE[2 * SPR_LETTERS]);
        std::copy(&SPR_WT[0][0], &SPR_WT[0][0] + 2 * SPR_LETTERS, saved.get());
    }
    static void TearDownTestSuite() {
        std::copy(saved.get(), saved.get() + 2 * SPR_LETTERS, &SPR_WT[0][0]);
        saved.reset();
    }
    void TearDown() override {
        CAM_PLACE(1.5f, 1.5f, 0);
        SIMD_USE(saved_level);
    }
    // Draws the current pose through kernels k and compares the frame with ref: the largest
    // distance, the rays, the pixels and depths, then whatever also finds. Describes the
    // first difference, or returns "".
    static std::string FRAME_FAULT(const SIMD_KERNELS& k, const REF_FRAME& ref,
                                   const std::function<std::string()>& also) {
        POISON();
        DRAW_WITH(SYS_SURFACEROWS(SYS_SCREEN), k);
        if (std::bit_cast<uint32_t>(ZBUFFERMDW) != std::bit_cast<uint32_t>(ref.mdw)) {
            return "ZBUFFERMDW " + std::to_string(ZBUFFERMDW) + ", expected " +
                   std::to_string(ref.mdw);
        }
        for (int c = 0; c < COL_WIDTH; ++c) {
            if (!TEST_SAMERAY(RC_RAYS, c, ref.ray[c])) return "ray of column " + std::to_string(c);
        }
        std::string fault = DIFFER(ref);
        if (fault.empty() && also) fault = also();
        return fault;
    }
    // Draws the current pose at every level the processor runs, the portable one included,
    // and compares each frame with ref. With kernels set, also each level's own kernels one
    // at a time among the portable ones, so that a fault is pinned on its kernel. Describes
    // the first difference, or returns "".
    static std::string EVERY_LEVEL(const REF_FRAME& ref, bool kernels,
                                   const std::function<std::string()>& also = {}) {
        for (int l = 0; l <= SIMD_BEST; ++l) {
            const std::string level = SIMD_NAMES[l];
            std::string fault = FRAME_FAULT(SIMD_AT(static_cast<SIMD_LEVEL>(l)), ref, also);
            if (!fault.empty()) return level + ": " + fault;
            for (int f = 0; kernels && l > 0 && f < 5; ++f) {
                SIMD_KERNELS k = SIMD_AT(SIMD_PORTABLE);
                if (!SWAP_KERNEL(k, l, f)) continue;
                fault = FRAME_FAULT(k, ref, also);
                if (!fault.empty()) return level + " " + FAMILIES[f] + " alone: " + fault;
            }
        }
        return "";
    }

    static inline std::unique_ptr<TTEXTURE[]> saved;
    // The level picked at start-up, which the viewer draws with.
    static inline SIMD_LEVEL saved_level = SIMD_PORTABLE;
};

// Every pose, with two arrangements of the texture sizes (so every size lands on the
// border walls once): each level the processor runs gives the reference's pixels, depths,
// largest distance and rays bit for bit, as a whole and kernel by kernel (at every third
// pose), and COL_PLAN's plans. Debug builds also show that the poses draw rows every way
// the AVX2 and AVX-512 tiles have.
TEST_F(PerfDifferential, EveryLevelDrawsTheReferenceFrame) {
    const std::vector<POSE> poses = POSES();
    auto ref = std::make_unique<REF_FRAME>();
#ifndef NDEBUG
    uint64_t before[COL_AVX2PATHS], quadsBefore[COL_AVX512PATHS];
    std::copy(std::begin(COL_AVX2ROWS), std::end(COL_AVX2ROWS), before);
    std::copy(std::begin(COL_AVX512ROWS), std::end(COL_AVX512ROWS), quadsBefore);
#endif
    std::mt19937 rng(7);
    for (int shift : {0, 5}) {
        FILL_BANK(shift, rng);
        for (size_t i = 0; i < poses.size(); ++i) {
            SCOPED_TRACE(DESCRIBE(poses[i]) + " bank shift " + std::to_string(shift));
            PLACE(poses[i]);
            REF_FRAMEOF(*ref);
            ASSERT_EQ(EVERY_LEVEL(*ref, i % 3 == 0), "");
            ASSERT_EQ(PLANS_DIFFER(*ref), "");
        }
    }
#ifndef NDEBUG
    if (SIMD_BEST >= SIMD_AVX2) {
        const char* const names[COL_AVX2PATHS] = {"pairs, wall",          "pairs, ceiling band",
                                                  "pairs, floor band",    "texels, wall",
                                                  "texels, ceiling band", "texels, floor band"};
        for (int p = 0; p < COL_AVX2PATHS; ++p) {
            EXPECT_GT(COL_AVX2ROWS[p], before[p]) << "no rows drawn through " << names[p];
        }
    }
    if (SIMD_BEST >= SIMD_AVX512) {
        const char* const names[COL_AVX512PATHS] = {
            "quads, wall",  "quads, ceiling band",  "quads, floor band",  "quads, two tiles",
            "octets, wall", "octets, ceiling band", "octets, floor band", "void block tiles"};
        for (int p = 0; p < COL_AVX512PATHS; ++p) {
            EXPECT_GT(COL_AVX512ROWS[p], quadsBefore[p]) << "no rows drawn through " << names[p];
        }
    }
#endif
}

#ifndef NDEBUG
// The level in use draws with its own kernels and those it keeps from below, never one of
// a higher level: capped at the portable level, only the portable kernels (built for the
// baseline instruction set) run. Debug builds count each kernel's calls by level.
TEST_F(PerfDifferential, EachLevelRunsOnlyKernelsUpToItself) {
    SIMD_COUNTS* const runs[] = {&RC_RUNS, &ZB_RUNS, &COL_PLANRUNS, &COL_FLATRUNS, &COL_TILERUNS};
    for (int l = 0; l <= SIMD_BEST; ++l) {
        SCOPED_TRACE(SIMD_NAMES[l]);
        ASSERT_EQ(SIMD_USE(static_cast<SIMD_LEVEL>(l)), l);
        uint64_t before[5][SIMD_LEVELS];
        for (int f = 0; f < 5; ++f) std::copy(*runs[f], *runs[f] + SIMD_LEVELS, before[f]);
        CAM_PLACE(15.5f, 15.5f, 30);
        DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN));
        for (int f = 0; f < 5; ++f) {
            // The kernel of the level, or the one it keeps from the highest level below.
            int ran = -1;
            for (int k = 0; k < SIMD_LEVELS; ++k) {
                if ((*runs[f])[k] != before[f][k]) {
                    EXPECT_LE(k, l) << FAMILIES[f] << " ran a kernel of " << SIMD_NAMES[k];
                    ran = std::max(ran, k);
                }
            }
            EXPECT_GE(ran, 0) << FAMILIES[f] << " ran no kernel";
            if (l == SIMD_PORTABLE) {
                EXPECT_EQ(ran, SIMD_PORTABLE) << FAMILIES[f];
            }
        }
    }
    // A cap above the processor's best draws with the best.
    EXPECT_EQ(SIMD_USE(SIMD_AVX512), SIMD_BEST);
}
#endif

// Rows padded past their 400 pixels, as a surface's pitch allows, with guard bytes before
// and after the pixel memory; all of it poisoned, so that any write outside the 400 x 300
// pixels shows.
class PaddedSurface {
  public:
    static constexpr int PITCH = 1600 + 68;
    static constexpr size_t GUARD = 256;
    static constexpr uint8_t POISONED = 0xA5;

    explicit PaddedSurface(const SDL_PixelFormat& like)
        : bytes(GUARD + static_cast<size_t>(PITCH) * COL_HEIGHT + GUARD, POISONED),
          surface(SDL_CreateRGBSurfaceFrom(bytes.data() + GUARD, COL_WIDTH, COL_HEIGHT, 32, PITCH,
                                           like.Rmask, like.Gmask, like.Bmask, like.Amask)) {}
    ~PaddedSurface() { SDL_FreeSurface(surface); }
    SDL_Surface* get() const { return surface; }

    // The first byte outside the 400 x 300 pixels that is no longer poison, described.
    std::string WRITTEN_OUTSIDE() const {
        for (size_t at = 0; at < bytes.size(); ++at) {
            const bool inside = at >= GUARD && at < bytes.size() - GUARD &&
                                (at - GUARD) % PITCH < static_cast<size_t>(COL_WIDTH) * 4;
            if (!inside && bytes[at] != POISONED) {
                const long offset = static_cast<long>(at) - static_cast<long>(GUARD);
                return "byte " + std::to_string(offset) + " of the pixel memory (row " +
                       std::to_string(offset / PITCH) + ", byte " + std::to_string(offset % PITCH) +
                       " of the row) was written";
            }
        }
        return "";
    }

  private:
    std::vector<uint8_t> bytes;
    SDL_Surface* surface;
};

// The same on a surface whose rows are padded (a pitch above 1,600 bytes), with a ceiling
// and a floor that are neither black nor white: every level fills each row through the
// pitch, writes nothing into the padding, and draws the map's own colours.
TEST_F(PerfDifferential, EveryVariantDrawsTheReferenceFrameOnPaddedRowsInTheMapsColours) {
    PaddedSurface padded(*SYS_SCREEN->format);
    // The window's surface and the map's colours come back however the test ends.
    struct RESTORE {
        SDL_Surface* window = SYS_SCREEN;
        uint32_t ceiling = MAP_CC, floor = MAP_FC;
        ~RESTORE() {
            SYS_SCREEN = window;
            MAP_CC = ceiling;
            MAP_FC = floor;
        }
    } const restore;
    ASSERT_NE(padded.get(), nullptr) << SDL_GetError();
    ASSERT_EQ(padded.get()->pitch, PaddedSurface::PITCH);
    SYS_SCREEN = padded.get();
    MAP_CC = 0x00336699;
    MAP_FC = 0x00CC8844;

    std::vector<POSE> poses = POSES();
    // The start pose first: the void block straight ahead shows only the two colours.
    poses.insert(poses.begin(), POSE{1.5f, 1.5f, 0});
    auto ref = std::make_unique<REF_FRAME>();
    std::mt19937 rng(13);
    FILL_BANK(3, rng);
    for (size_t i = 0; i < poses.size(); i += 7) {
        SCOPED_TRACE(DESCRIBE(poses[i]));
        PLACE(poses[i]);
        REF_FRAMEOF(*ref);
        ASSERT_EQ(padded.WRITTEN_OUTSIDE(), "") << "reference";
        if (i == 0) {
            for (int r = 0; r < COL_HEIGHT; ++r) {
                ASSERT_EQ(ref->pixel[r][200], r <= COL_HORIZON ? MAP_CC : MAP_FC) << "row " << r;
            }
        }
        ASSERT_EQ(EVERY_LEVEL(*ref, true, [&padded] { return padded.WRITTEN_OUTSIDE(); }), "");
    }
}

// Frame after frame while turning and walking, the way the viewer steps: the same match.
TEST_F(PerfDifferential, SteppedFramesMatch) {
    auto ref = std::make_unique<REF_FRAME>();
    std::mt19937 rng(11);
    FILL_BANK(0, rng);
    CAM_PLACE(12.5f, 14.5f, 0);
    for (int frame = 0; frame < 720; ++frame) {
        // Turn 5 degrees a frame and walk a tenth of a cell, through the enclosure's walls.
        CAM_PLACE(std::clamp(CAM_X + CAM_VX / 10.0f, CAM_MIN, CAM_MAX),
                  std::clamp(CAM_Y + CAM_VY / 10.0f, CAM_MIN, CAM_MAX),
                  static_cast<uint16_t>((CAM_DIR + 5) % 360));
        SCOPED_TRACE("frame " + std::to_string(frame));
        REF_FRAMEOF(*ref);
        DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN));
        ASSERT_EQ(std::bit_cast<uint32_t>(ZBUFFERMDW), std::bit_cast<uint32_t>(ref->mdw));
        ASSERT_EQ(DIFFER(*ref), "");
    }
}

// Column c's trace against a way of drawing's ray record, its plan of that ray and the
// column's depth entry: the hit, cell, side and distances bit for bit, and the plan's rows,
// texture column, first texture row and step. Describes the first difference, or "".
std::string TRACE_DIFFERS(const RC_TRACE& t, const RC_RAY& ray, const COL_SPAN& s, int16_t depth) {
    const RC_RAY traced{static_cast<uint8_t>(t.hit),
                        static_cast<int8_t>(t.mapX),
                        static_cast<int8_t>(t.mapY),
                        t.side,
                        t.perpDist,
                        t.rayDirX,
                        t.rayDirY};
    RC_RAYARRAYS one;
    one.hit[0] = ray.hit, one.mapX[0] = ray.mapX, one.mapY[0] = ray.mapY;
    one.side[0] = ray.side, one.perpDist[0] = ray.perpDist;
    one.rayDirX[0] = ray.rayDirX, one.rayDirY[0] = ray.rayDirY;
    const uint32_t* texel = t.hit == '[' ? nullptr : SPR_WT[t.darkened][t.hit - 'A'].PIX[t.texX];
    const auto bits = [](float x) { return std::bit_cast<uint32_t>(x); };
    return !TEST_SAMERAY(one, 0, traced)        ? "ray"
           : t.steps[t.count - 1].cell != t.hit ? "last step's cell"
           : s.ceilEnd != t.ceilEnd             ? "first wall row"
           : s.wallEnd != t.wallEnd             ? "end of the wall"
           : s.texel != texel || s.H != t.H     ? "texture column"
           : bits(s.texPos) != bits(t.texPos)   ? "first texPos"
           : bits(s.step) != bits(t.step)       ? "step"
           : depth != t.depth                   ? "depth"
                                                : "";
}

// The trace of every column of every pose against the reference's frame and each level's:
// it repeats their rays, plans and depths.
TEST_F(PerfDifferential, TraceRepeatsEveryWayOfDrawingsRaysAndPlans) {
    auto ref = std::make_unique<REF_FRAME>();
    static COL_SPAN spans[COL_WIDTH];
    static RC_TRACE traces[COL_WIDTH];
    std::mt19937 rng(17);
    FILL_BANK(2, rng);
    for (const POSE& pose : POSES()) {
        SCOPED_TRACE(DESCRIBE(pose));
        PLACE(pose);
        REF_FRAMEOF(*ref);
        for (int c = 0; c < COL_WIDTH; ++c) {
            ASSERT_TRUE(RC_TRACECOLUMN(c, traces[c])) << c;
            const RC_RAY& ray = ref->ray[c];
            COL_SPAN plan;
            COL_PLAN(ray.hit, ray.side, ray.perpDist, ray.rayDirX, ray.rayDirY, CAM_X, CAM_Y, plan);
            ASSERT_EQ(TRACE_DIFFERS(traces[c], ray, plan, ref->depth[c][COL_HEIGHT]), "")
                << "reference, column " << c;
        }
        for (int l = 0; l <= SIMD_BEST; ++l) {
            const SIMD_KERNELS k = SIMD_AT(static_cast<SIMD_LEVEL>(l));
            DRAW_WITH(SYS_SURFACEROWS(SYS_SCREEN), k);
            // The drawing moves the plans' texPos on past their rows: planned afresh.
            k.plan(RC_RAYS, CAM_X, CAM_Y, spans);
            for (int c = 0; c < COL_WIDTH; ++c) {
                ASSERT_EQ(TRACE_DIFFERS(traces[c], RC_RAYOF(RC_RAYS, c), spans[c],
                                        ZBUFFER[c][COL_HEIGHT]),
                          "")
                    << SIMD_NAMES[l] << ", column " << c;
            }
        }
    }
}

// The first frame's centre column, step by step: from the camera's cell [1][1] through the
// open [2][1] into the void block at [3][1], both steps across x grid lines, met at 1.5.
TEST_F(PerfDifferential, TraceOfTheFirstFramesCentre) {
    CAM_PLACE(1.5f, 1.5f, 0);
    RC_TRACE t;
    CAM_PLX = CAM_PLY = 0;
    EXPECT_FALSE(RC_TRACECOLUMN(200, t)) << "before any frame";
    DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN));
    EXPECT_FALSE(RC_TRACECOLUMN(-1, t));
    EXPECT_FALSE(RC_TRACECOLUMN(COL_WIDTH, t));
    ASSERT_TRUE(RC_TRACECOLUMN(200, t));
    EXPECT_EQ(t.mapX0, 1);
    EXPECT_EQ(t.mapY0, 1);
    EXPECT_EQ(t.stepX, 1);
    EXPECT_EQ(t.stepY, -1);
    ASSERT_EQ(t.count, 2);
    const int cells[2][3] = {{2, 1, ' '}, {3, 1, '['}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(t.steps[i].side, 0);
        EXPECT_EQ(t.steps[i].tie, 0);
        EXPECT_EQ(t.steps[i].mapX, cells[i][0]);
        EXPECT_EQ(t.steps[i].mapY, cells[i][1]);
        EXPECT_EQ(t.steps[i].cell, cells[i][2]);
    }
    EXPECT_EQ(t.hit, '[');
    EXPECT_EQ(t.side, 0);
    EXPECT_EQ(t.perpDist, 1.5f);
    EXPECT_EQ(t.clamped, 0);
    EXPECT_EQ(t.depth, 150);
    EXPECT_EQ(t.ceilEnd, COL_HORIZON + 1);
    EXPECT_EQ(t.wallEnd, COL_HORIZON + 1);
}

} // namespace
