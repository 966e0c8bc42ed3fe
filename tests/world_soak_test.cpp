// Soak test: the real frame code (event pump, camera step, ray casting, column drawing, flip)
// for a long run of seeded key sequences, with the camera, key table, pixels and depths checked.
#include "app/events.h"
#include "app/shell.h"
#include "render/columns.h"
#include "render/frame.h"
#include "render/raycast.h"
#include "tests/harness.h"
#include "tests/textures_bmp.h"
#include "textures/bank.h"
#include "world/camera.h"
#include "world/map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#ifndef GC_SOAK_FRAMES
#define GC_SOAK_FRAMES 100000
#endif

namespace {

constexpr uint32_t SOAK_SEED = 20261222;
constexpr int SOAK_CHECKEVERY = 1000;

// The four keys the camera step reads, in a fixed order.
constexpr std::array<SDLKey, 4> SOAK_KEYS = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT};
enum { SOAK_UP = 1, SOAK_DOWN = 2, SOAK_LEFT = 4, SOAK_RIGHT = 8 };

// A texture set of mixed sizes and depths, so that the texture column and row clamps and the
// crop are exercised on every kind of wall.
std::string SOAK_SPRITES() {
    const std::string root = TEST_TEMPDIR("soak");
    if (root.empty()) return "";
    mkdir((root + "/sprites").c_str(), 0755);
    struct SIZE {
        int W, H, BITS;
        bool TOPDOWN;
    };
    const SIZE sizes[] = {{128, 128, 24, false}, {1, 1, 24, false},     {64, 64, 24, false},
                          {101, 50, 24, true},   {200, 300, 24, false}, {128, 128, 8, false},
                          {3, 128, 16, false},   {128, 2, 32, false},   {127, 129, 4, true}};
    for (int letter = 0; letter < SPR_LETTERS; ++letter) {
        const SIZE& z = sizes[letter % std::size(sizes)];
        BMP_FIXTURE s;
        s.W = z.W;
        s.H = z.H;
        s.BITS = z.BITS;
        s.TOPDOWN = z.TOPDOWN;
        s.SEED = static_cast<uint32_t>(letter);
        const std::string path = root + "/sprites/w" + static_cast<char>('A' + letter) + ".bmp";
        if (!BMP_WRITE(path.c_str(), s)) return "";
    }
    return root;
}

// Texels of each bank entry, indexed [shade][letter], for the pixel check.
std::vector<uint32_t> SOAK_TEXELS[2][SPR_LETTERS];

void SOAK_COLLECTTEXELS() {
    for (int shade = 0; shade < 2; ++shade) {
        for (int letter = 0; letter < SPR_LETTERS; ++letter) {
            const TTEXTURE& t = SPR_WT[shade][letter];
            std::vector<uint32_t>& v = SOAK_TEXELS[shade][letter];
            for (int x = 0; x < t.W; ++x) v.insert(v.end(), t.PIX[x], t.PIX[x] + t.H);
            std::sort(v.begin(), v.end());
            v.erase(std::unique(v.begin(), v.end()), v.end());
        }
    }
}

uint32_t SOAK_PIXEL(int r, int c) {
    const uint8_t* row = static_cast<const uint8_t*>(SYS_SCREEN->pixels) + r * SYS_SCREEN->pitch;
    return reinterpret_cast<const uint32_t*>(row)[c];
}

// Every pixel of column c is the ceiling, the floor or a texel of the texture (in the shade)
// that the column's ray met; the void block is ceiling down to the horizon and floor below.
// Returns the first bad row, or -1.
int SOAK_BADROW(int c) {
    const uint8_t hit = RC_RAYS.hit[c];
    const int side = RC_RAYS.side[c];
    for (int r = 0; r < COL_HEIGHT; ++r) {
        const uint32_t p = SOAK_PIXEL(r, c);
        if (hit == '[') {
            if (p != (r <= COL_HORIZON ? MAP_CC : MAP_FC)) return r;
            continue;
        }
        if (p == MAP_CC || p == MAP_FC) continue;
        if (hit < 'A' || hit > 'Z' || side < 0 || side > 1) return r;
        const std::vector<uint32_t>& v = SOAK_TEXELS[side][hit - 'A'];
        if (!std::binary_search(v.begin(), v.end(), p)) return r;
    }
    return -1;
}

// The key sequence: a queue of goals, each turning into a key mask per frame. A goal first
// turns to HEADING (if not negative); then a walk holds forward (or back) until the
// coordinate of AXIS (0: x, 1: y) passes TARGET or stops changing at a border, and a hold
// keeps MASK down for FRAMES frames.
struct SOAK_GOAL {
    bool WALK;
    int HEADING;
    bool BACK;
    int AXIS;
    float TARGET;
    int MASK;
    int FRAMES;
};

SOAK_GOAL SOAK_WALK(int heading, int axis, float target, bool back = false) {
    return SOAK_GOAL{true, heading, back, axis, target, 0, 0};
}

SOAK_GOAL SOAK_HOLD(int heading, int mask, int frames) {
    return SOAK_GOAL{false, heading, false, 0, 0.0f, mask, frames};
}

// A scripted tour: into the left border, then along every row of the lettered enclosure
// from border to border (through each of its wall cells), then into the top and bottom
// borders, walking backwards on every other row.
std::deque<SOAK_GOAL> SOAK_TOUR() {
    std::deque<SOAK_GOAL> tour;
    tour.push_back(SOAK_WALK(180, 0, 0.0f));
    bool east = true;
    for (int row = 10; row <= 20; ++row) {
        tour.push_back(SOAK_WALK(90, 1, row + 0.5f));
        if (row % 2 == 0)
            tour.push_back(SOAK_WALK(east ? 0 : 180, 0, east ? 70.0f : 0.0f));
        else
            tour.push_back(SOAK_WALK(east ? 180 : 0, 0, east ? 70.0f : 0.0f, true));
        east = !east;
    }
    tour.push_back(SOAK_WALK(90, 1, 70.0f));
    tour.push_back(SOAK_WALK(270, 1, 0.0f));
    return tour;
}

// A random goal: a long walk in a random direction (far enough to reach a border and push
// against it, the counter passing 255), a random key mix held for a while (both turn keys,
// forward and back together), or a pause.
SOAK_GOAL SOAK_RANDOMGOAL(std::mt19937& rng) {
    const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
    if (kind < 4) {
        const int heading = 5 * std::uniform_int_distribution<int>(0, 71)(rng);
        return SOAK_HOLD(heading, SOAK_UP, std::uniform_int_distribution<int>(200, 900)(rng));
    }
    if (kind < 9) {
        return SOAK_HOLD(-1, std::uniform_int_distribution<int>(0, 15)(rng),
                         std::uniform_int_distribution<int>(1, 400)(rng));
    }
    return SOAK_HOLD(-1, 0, std::uniform_int_distribution<int>(1, 20)(rng));
}

// Turns toward a heading by the shorter way: left lowers the heading, right raises it.
int SOAK_TURNMASK(int heading) {
    const int diff = (heading - CAM_DIR + 360) % 360;
    if (diff == 0) return 0;
    return diff <= 180 ? SOAK_RIGHT : SOAK_LEFT;
}

class SOAK_DRIVER {
  public:
    explicit SOAK_DRIVER(uint32_t seed) : RNG(seed), GOALS(SOAK_TOUR()) {}

    // The keys to hold in the coming frame.
    int NEXTMASK() {
        for (;;) {
            if (GOALS.empty()) GOALS.push_back(SOAK_RANDOMGOAL(RNG));
            SOAK_GOAL& g = GOALS.front();
            if (g.HEADING >= 0) {
                if (const int turn = SOAK_TURNMASK(g.HEADING)) return turn;
                g.HEADING = -1;
            }
            if (g.WALK) {
                const float pos = g.AXIS == 0 ? CAM_X : CAM_Y;
                const bool passed = std::fabs(pos - g.TARGET) < 0.05f || pos == LASTPOS;
                LASTPOS = pos;
                if (!passed) return g.BACK ? SOAK_DOWN : SOAK_UP;
                LASTPOS = NAN;
            } else if (g.FRAMES > 0) {
                --g.FRAMES;
                return g.MASK;
            }
            GOALS.pop_front();
        }
    }

    std::mt19937 RNG;

  private:
    std::deque<SOAK_GOAL> GOALS;
    float LASTPOS = NAN;
};

void SOAK_PUSHKEY(Uint8 type, SDLKey sym) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    ASSERT_EQ(SDL_PushEvent(&e), 0) << SDL_GetError();
}

TEST(Soak, RandomKeySequencesKeepCameraPixelsAndDepthsSound) {
    const std::string root = SOAK_SPRITES();
    ASSERT_FALSE(root.empty());
    // The folder goes when the test ends, however it ends.
    const std::unique_ptr<const std::string, void (*)(const std::string*)> cleanup(
        &root, [](const std::string* dir) {
            std::error_code ignored;
            std::filesystem::remove_all(*dir, ignored);
        });
    TEST_START(root);
    ASSERT_TRUE(SYS_CYCLE);
    for (int letter = 0; letter < SPR_LETTERS; ++letter) {
        ASSERT_NE(SPR_WT[0][letter].PIX[0][0], TEX_MISSING) << "texture " << letter << " missing";
    }
    SOAK_COLLECTTEXELS();

    SOAK_DRIVER driver(SOAK_SEED);
    std::array<int, 4> expected{}; // the key table's reading of each arrow
    int held = 0;
    bool border[4] = {};                 // reached x = 1, x = 64.999, y = 1, y = 64.999
    std::set<std::pair<int, int>> walls; // enclosure wall cells the camera stood in
    int saturated = 0;                   // frames with a key counter at 255
    int bothTurns = 0;                   // frames with both turn keys held

    for (int frame = 0; frame < GC_SOAK_FRAMES; ++frame) {
        const int mask = driver.NEXTMASK();
        // Key changes become SDL events; a few extra events each frame that must not
        // disturb the arrows: repeated key-downs of held keys, other keys tapped within one
        // poll, and releases of keys that are up.
        for (size_t k = 0; k < SOAK_KEYS.size(); ++k) {
            const bool want = (mask >> k) & 1;
            const bool was = (held >> k) & 1;
            if (want && !was) SOAK_PUSHKEY(SDL_KEYDOWN, SOAK_KEYS[k]);
            if (!want && was) SOAK_PUSHKEY(SDL_KEYUP, SOAK_KEYS[k]);
            if (want && was && driver.RNG() % 16 == 0) SOAK_PUSHKEY(SDL_KEYDOWN, SOAK_KEYS[k]);
            if (!want && !was && driver.RNG() % 64 == 0) {
                // Pressed and released within one poll: never seen as held.
                SOAK_PUSHKEY(SDL_KEYDOWN, SOAK_KEYS[k]);
                SOAK_PUSHKEY(SDL_KEYUP, SOAK_KEYS[k]);
            }
        }
        if (driver.RNG() % 8 == 0) {
            const SDLKey other = static_cast<SDLKey>(SDLK_a + driver.RNG() % 26);
            SOAK_PUSHKEY(SDL_KEYDOWN, other);
            if (driver.RNG() % 2 == 0) SOAK_PUSHKEY(SDL_KEYUP, other);
        }
        if (HasFatalFailure()) return;
        held = mask;

        WINDOWEVENTS();
        for (size_t k = 0; k < SOAK_KEYS.size(); ++k) {
            int& count = expected[k];
            count = ((mask >> k) & 1) ? std::min(count + 1, 255) : 0;
            if (count == 1) count = 2;
            ASSERT_EQ(KEYPRESS[SOAK_KEYS[k]], count)
                << "key " << SOAK_KEYS[k] << " frame " << frame;
            if (count == 255) ++saturated;
        }
        if ((mask & SOAK_LEFT) && (mask & SOAK_RIGHT)) ++bothTurns;
        ASSERT_TRUE(SYS_CYCLE) << "frame " << frame;

        DRAW_ALL();

        ASSERT_GE(CAM_X, CAM_MIN) << "frame " << frame;
        ASSERT_LE(CAM_X, CAM_MAX) << "frame " << frame;
        ASSERT_GE(CAM_Y, CAM_MIN) << "frame " << frame;
        ASSERT_LE(CAM_Y, CAM_MAX) << "frame " << frame;
        ASSERT_LT(CAM_DIR, 360) << "frame " << frame;
        ASSERT_EQ(CAM_DIR % 5, 0) << "frame " << frame;
        border[0] |= CAM_X == CAM_MIN;
        border[1] |= CAM_X == CAM_MAX;
        border[2] |= CAM_Y == CAM_MIN;
        border[3] |= CAM_Y == CAM_MAX;
        const int cellX = static_cast<int>(CAM_X);
        const int cellY = static_cast<int>(CAM_Y);
        if (cellX >= 10 && cellX <= 20 && MAP_BWALLS[MAP_CGRID[cellX][cellY]])
            walls.insert({cellX, cellY});

        for (int c = 0; c < COL_WIDTH; ++c) {
            ASSERT_EQ(ZBUFFER[c][COL_HEIGHT], static_cast<int16_t>(100 * RC_RAYS.perpDist[c]))
                << "frame " << frame << " column " << c;
        }
        if (frame % SOAK_CHECKEVERY == 0 || frame == GC_SOAK_FRAMES - 1) {
            for (int c = 0; c < COL_WIDTH; ++c) {
                for (int r = 0; r < COL_HEIGHT; ++r) {
                    ASSERT_EQ(ZBUFFER[c][r], ZBUFFER[c][COL_HEIGHT])
                        << "frame " << frame << " column " << c << " row " << r;
                }
                const int bad = SOAK_BADROW(c);
                ASSERT_EQ(bad, -1) << "frame " << frame << " column " << c << " pixel " << std::hex
                                   << SOAK_PIXEL(std::max(bad, 0), c) << " at camera " << CAM_X
                                   << ", " << CAM_Y << " heading " << std::dec << CAM_DIR;
            }
        }
    }

    // The run reached what it was meant to reach.
    EXPECT_TRUE(border[0] && border[1] && border[2] && border[3]);
    int enclosure = 0;
    for (int x = 10; x <= 20; ++x) {
        for (int y = 10; y <= 20; ++y) {
            if (MAP_BWALLS[MAP_CGRID[x][y]]) {
                ++enclosure;
                EXPECT_TRUE(walls.count({x, y})) << "never stood in wall cell " << x << ", " << y;
            }
        }
    }
    EXPECT_GT(enclosure, 0);
    EXPECT_GT(saturated, 0);
    EXPECT_GT(bothTurns, 0);
}

} // namespace
