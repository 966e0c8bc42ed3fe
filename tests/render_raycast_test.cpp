// Tests of the ray casting: the approximate square root, single rays of the start frame and
// of the edge cases (a zero direction component, a wall closer than the distance floor), the
// frame's largest distance, and a sweep of poses in which every ray must end on a wall cell.
#include "app/events.h"
#include "app/shell.h"
#include "render/depth.h"
#include "render/frame.h"
#include "render/raycast.h"
#include "render/reference.h"
#include "tests/harness.h"
#include "world/camera.h"
#include "world/map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(Sqrt3, KnownValues) {
    EXPECT_NEAR(SQRT3(4.0f), 2.0034f, 1e-4f);
    EXPECT_NEAR(SQRT3(1.0f), 1.0017f, 1e-4f);
    EXPECT_NEAR(SQRT3(2.0f), 1.41457f, 1e-5f);
    // Exactly these floats: the bit trick, one Newton step and the reciprocal, each rounded
    // to single precision. The last three differ in the last bit when the Newton step is
    // evaluated in double precision.
    struct {
        float x, root;
    } const cases[] = {
        {4.0f, 0x1.006f22p+1f},           {1.0f, 0x1.006f22p+0f},
        {2.0f, 0x1.6a2112p+0f},           {0x1.7ae148p+0f, 0x1.37d8fap+0f},
        {0x1.c3545ap+5f, 0x1.e0d5e6p+2f}, {12345.0f, 0x1.bccca4p+6f},
    };
    for (const auto& c : cases) EXPECT_EQ(SQRT3(c.x), c.root) << c.x;
}

TEST(Sqrt3, SlightlyAboveTheTrueRootOverASweep) {
    // Every 4099th float from 1e-6 to 1e12: the ray lengths take roots of 1 + b / a, which
    // spans this range for nearly axis-aligned rays.
    double lowest = 2.0;
    double highest = 0.0;
    int count = 0;
    for (float x = 1e-6f; x < 1e12f;) {
        const double ratio = SQRT3(x) / std::sqrt(static_cast<double>(x));
        lowest = std::min(lowest, ratio);
        highest = std::max(highest, ratio);
        ++count;
        uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        bits += 4099;
        std::memcpy(&x, &bits, sizeof bits);
    }
    ASSERT_GT(count, 100000);
    // Above the root apart from the last rounding, and by at most about 2 / 1000.
    EXPECT_GE(lowest, 1.0 - 1e-6);
    EXPECT_LE(highest, 1.002);
    EXPECT_GT(highest, 1.0015);
}

class Rays : public ::testing::Test {
  protected:
    void SetUp() override {
        TEST_START(TEST_SOURCEDIR());
        std::memset(KEYPRESS, 0, sizeof KEYPRESS);
        DEFMAP();
    }
    void TearDown() override { std::memset(KEYPRESS, 0, sizeof KEYPRESS); }
};

TEST_F(Rays, StartFrame) {
    CAM_PLACE(1.5f, 1.5f, 0);
    DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN));
    EXPECT_EQ(CAM_PLX, 0.0f);
    EXPECT_EQ(CAM_PLY, 0.8f);

    // Column 200 looks almost straight along +x: cameraX is about -8e-7 after 200
    // single-precision additions of 0.005, so the ray rises very slightly towards -y, stays
    // in row 1 through [1][1] and [2][1] and meets the void block across an x grid line.
    EXPECT_EQ(RC_RAYS.hit[200], '[');
    EXPECT_EQ(RC_RAYS.mapX[200], 3);
    EXPECT_EQ(RC_RAYS.mapY[200], 1);
    EXPECT_EQ(RC_RAYS.side[200], 0);
    EXPECT_EQ(RC_RAYS.perpDist[200], 1.5f);
    EXPECT_EQ(RC_RAYS.rayDirX[200], 1.0f);
    // cameraX is -0x1.b4p-21 (about -8.12e-7): 200 float additions of the float 0.005.
    EXPECT_EQ(RC_RAYS.rayDirY[200], -0x1.b4p-21f * 0.8f);

    // The left edge looks along (1, -0.8) into the border at y = 0 across a y grid line.
    EXPECT_EQ(RC_RAYS.rayDirX[0], 1.0f);
    EXPECT_EQ(RC_RAYS.rayDirY[0], -0.8f);
    EXPECT_EQ(RC_RAYS.hit[0], 'A');
    EXPECT_EQ(RC_RAYS.mapX[0], 2);
    EXPECT_EQ(RC_RAYS.mapY[0], 0);
    EXPECT_EQ(RC_RAYS.side[0], 1);
    EXPECT_FLOAT_EQ(RC_RAYS.perpDist[0], 0.625f);

    // The right edge looks along about (1, 0.796).
    EXPECT_NEAR(RC_RAYS.rayDirY[399], 0.796f, 1e-5f);
}

// A frame shows the camera where this frame's step has put it: one step forward from the
// start, the void block ahead is 1.4 away, not 1.5; after a turn of 5 degrees, the centre
// ray looks along the new heading.
TEST_F(Rays, TheFrameShowsTheCameraAfterItsStep) {
    CAM_PLACE(1.5f, 1.5f, 0);
    KEYPRESS[SDLK_UP] = 2;
    DRAW_ALL();
    EXPECT_EQ(RC_RAYS.hit[200], '[');
    EXPECT_FLOAT_EQ(RC_RAYS.perpDist[200], 1.4f);
    KEYPRESS[SDLK_UP] = 0;
    KEYPRESS[SDLK_RIGHT] = 2;
    DRAW_ALL();
    EXPECT_EQ(CAM_DIR, 5);
    EXPECT_NEAR(RC_RAYS.rayDirY[200], 0.0871557f, 1e-5f);
}

// The cameraX of each column, as the frame accumulates it.
std::vector<float> CAMERA_XS() {
    std::vector<float> x(RC_COLUMNS);
    x[0] = -1.0f;
    for (int c = 1; c < RC_COLUMNS; ++c) x[c] = x[c - 1] + 0.005f;
    return x;
}

// Casts the current pose with the march of every level the processor runs and compares each
// ray with RC_CAST's, bit for bit. Describes the first difference, or returns "".
std::string MARCHES_FAULT() {
    CAM_PLANE();
    static const std::vector<float> cameraX = CAMERA_XS();
    std::vector<RC_RAY> ref(RC_COLUMNS);
    for (int c = 0; c < RC_COLUMNS; ++c) ref[c] = RC_CAST(cameraX[c]);
    for (int l = 0; l <= SIMD_BEST; ++l) {
        std::memset(&RC_RAYS, 0, sizeof RC_RAYS);
        RC_MARCHES[l]();
        for (int c = 0; c < RC_COLUMNS; ++c) {
            if (!TEST_SAMERAY(RC_RAYS, c, ref[c])) {
                return std::string(SIMD_NAMES[l]) + " column " + std::to_string(c) + ": cell " +
                       std::to_string(RC_RAYS.mapX[c]) + ", " + std::to_string(RC_RAYS.mapY[c]) +
                       ", expected " + std::to_string(ref[c].mapX) + ", " +
                       std::to_string(ref[c].mapY);
            }
        }
    }
    return "";
}

// The march follows the grid as it is at each frame: a cell made a wall stops the centre ray
// of the start frame there, and opened again lets it through to the void block; the void
// block opened lets it through to the border, and put back stops it again. Every level's
// march casts the rays RC_CAST casts after each change.
TEST_F(Rays, ChangedCellsStopRaysOrLetThemThrough) {
    struct {
        int x, y;
        uint8_t cell;
        uint8_t hit;
        int8_t mapX;
        float perpDist;
    } const steps[] = {
        {2, 1, 'B', 'B', 2, 0.5f},
        {2, 1, ' ', '[', 3, 1.5f},
        {3, 1, ' ', 'A', 65, 63.5f},
        {3, 1, '[', '[', 3, 1.5f},
    };
    CAM_PLACE(1.5f, 1.5f, 0);
    for (const auto& s : steps) {
        SCOPED_TRACE("[" + std::to_string(s.x) + "][" + std::to_string(s.y) + "] = '" +
                     static_cast<char>(s.cell) + "'");
        MAP_CGRID[s.x][s.y] = s.cell;
        DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN));
        EXPECT_EQ(RC_RAYS.hit[200], s.hit);
        EXPECT_EQ(RC_RAYS.mapX[200], s.mapX);
        EXPECT_EQ(RC_RAYS.mapY[200], 1);
        EXPECT_EQ(RC_RAYS.perpDist[200], s.perpDist);
        EXPECT_EQ(RC_CAST(0.0f).mapX, s.mapX);
        EXPECT_EQ(MARCHES_FAULT(), "");
    }
}

// Walls added and removed between frames, many at a time, anywhere in the interior: after
// each change every level's march casts RC_CAST's rays, at poses in the open, by walls
// and inside them, so that no clearance the marches use is one of an earlier grid.
TEST_F(Rays, WallsAddedAndRemovedBetweenFramesInEveryMarch) {
    struct {
        float x, y;
        uint16_t dir;
    } const poses[] = {{1.5f, 1.5f, 0},     {30.5f, 30.5f, 45}, {15.5f, 15.5f, 200},
                       {10.5f, 15.5f, 300}, {63.2f, 2.7f, 135}, {40.0f, 50.0f, 270}};
    uint32_t seed = 4242;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int frame = 0; frame < 240; ++frame) {
        // Thirty interior cells toggled: near the camera for most frames, anywhere for some.
        const auto& p = poses[frame % std::size(poses)];
        for (int n = 0; n < 30; ++n) {
            const int spread = frame % 3 == 0 ? 64 : 9;
            const int x = std::clamp(static_cast<int>(p.x) - spread / 2 +
                                         static_cast<int>(next() >> 8) % spread,
                                     1, MAP_SIZE - 2);
            const int y = std::clamp(static_cast<int>(p.y) - spread / 2 +
                                         static_cast<int>(next() >> 8) % spread,
                                     1, MAP_SIZE - 2);
            MAP_CGRID[x][y] = MAP_BWALLS[MAP_CGRID[x][y]] ? ' ' : 'A' + (next() >> 8) % 27;
        }
        CAM_PLACE(p.x, p.y, static_cast<uint16_t>((p.dir + 7 * frame) % 360));
        ASSERT_EQ(MARCHES_FAULT(), "") << "frame " << frame;
    }
}

// Border cells opened: a march must never carry a ray past the border. Looking along +y
// from near the x = 65 border, every ray going towards +x is steeper than 45 degrees, so
// one that comes into an opened border cell [65][y] crosses a y grid line next and stops
// in the border wall [65][y + 1]. Opened every other cell, the border still stops every
// ray, and each march must stop them where RC_CAST does.
TEST_F(Rays, OpenedBorderCellsInEveryMarch) {
    for (int y = 3; y < MAP_SIZE - 2; y += 2) MAP_CGRID[MAP_SIZE - 1][y] = ' ';
    int through = 0;
    for (float x : {60.5f, 63.0f, 64.5f, 64.999f}) {
        for (float y : {1.5f, 10.25f, 30.5f}) {
            for (uint16_t dir = 85; dir <= 95; ++dir) {
                CAM_PLACE(x, y, dir);
                ASSERT_EQ(MARCHES_FAULT(), "") << x << ", " << y << " heading " << dir;
                for (int c = 0; c < RC_COLUMNS; ++c) {
                    through += RC_RAYS.mapX[c] == MAP_SIZE - 1 && RC_RAYS.side[c] == 1 &&
                               RC_RAYS.rayDirY[c] > 0;
                }
            }
        }
    }
    // Rays did pass through the opened cells.
    EXPECT_GT(through, 1000);
}

// The clearance table against its meaning, on a grid of random walls with border cells
// opened, and every entry at the cap counted: an entry's K is the largest (up to RC_SKIPMAX) such
// that every cell (x + i * stepX, y + j * stepY) with 1 <= i + j <= K lies inside the grid and is
// open; RC_WALLBIT marks the walls, and the park entry is open with the largest clearance.
TEST_F(Rays, TheClearanceTableHoldsOnlyOpenCellsInsideTheGrid) {
    // Random walls in the half x < 33 (short clearances); the other half keeps the map's
    // open interior (clearances up to the cap).
    uint32_t seed = 99;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int x = 0; x < 33; ++x) {
        for (int y = 0; y < MAP_SIZE; ++y) {
            if ((next() >> 8) % 8 == 0) MAP_CGRID[x][y] = MAP_BWALLS[MAP_CGRID[x][y]] ? ' ' : 'Q';
        }
    }
    // Long runs of the border opened too, and the interior left open near them.
    for (int i = 10; i < 50; ++i) {
        MAP_CGRID[0][i] = MAP_CGRID[MAP_SIZE - 1][i] = MAP_CGRID[i][0] =
            MAP_CGRID[i][MAP_SIZE - 1] = ' ';
    }
    RC_GRIDFLAGS();
    int capped = 0;
    const auto open = [](int x, int y) {
        return x >= 0 && x < MAP_SIZE && y >= 0 && y < MAP_SIZE && !MAP_BWALLS[MAP_CGRID[x][y]];
    };
    for (bool negX : {false, true}) {
        for (bool negY : {false, true}) {
            const int sx = negX ? -1 : 1, sy = negY ? -1 : 1;
            for (int x = 0; x < MAP_SIZE; ++x) {
                for (int y = 0; y < MAP_SIZE; ++y) {
                    const uint8_t entry =
                        RC_CLEAR[RC_QUADRANT(negX, negY) * RC_PLANE + x * MAP_SIZE + y];
                    ASSERT_EQ((entry & RC_WALLBIT) != 0, !open(x, y)) << x << ", " << y;
                    // The layers i + j = 1, 2, ... that are all open and inside.
                    int clear = 0;
                    for (bool all = true; all && clear < RC_SKIPMAX;) {
                        for (int i = 0; i <= clear + 1; ++i)
                            all = all && open(x + i * sx, y + (clear + 1 - i) * sy);
                        clear += all;
                    }
                    capped += clear == RC_SKIPMAX;
                    ASSERT_EQ(entry & ~RC_WALLBIT, clear)
                        << x << ", " << y << " quadrant " << RC_QUADRANT(negX, negY);
                }
            }
        }
    }
    EXPECT_GT(capped, 1000);
    EXPECT_EQ(RC_CLEAR[RC_CLEARPARK], RC_SKIPMAX);
}

#ifndef NDEBUG
// Debug builds count the AVX2 march's skips: over a sweep of poses, the rays of each
// quadrant take every skip length from 0 (a step tested at once) to RC_SKIPMAX.
TEST_F(Rays, TheAvx2MarchTakesEverySkipLengthInEveryQuadrant) {
    if (SIMD_BEST < SIMD_AVX2) GTEST_SKIP() << "this processor has no AVX2";
    std::memset(RC_SKIPS, 0, sizeof RC_SKIPS);
    for (float x : {1.5f, 10.5f, 15.5f, 30.5f, 50.25f, 64.5f}) {
        for (float y : {1.5f, 12.5f, 30.5f, 64.5f}) {
            for (uint16_t dir = 0; dir < 360; dir += 30) {
                CAM_PLACE(x, y, dir);
                RC_CASTALL_AVX2();
            }
        }
    }
    for (int q = 0; q < 4; ++q) {
        for (int k = 0; k <= RC_SKIPMAX; ++k) {
            EXPECT_GT(RC_SKIPS[q][k], 0) << "quadrant " << q << ", " << k << " steps";
        }
    }
}
#endif

// A ray with an exactly zero component: that component becomes 0.00001, so its grid lines
// are about 100 000 cells apart and the ray runs along the other axis into the border. Left
// at zero, the root of 1 + a / 0 would break the march.
TEST_F(Rays, ExactlyZeroComponent) {
    // Single rays: at heading 0 the plane's centre has rayDirY = 0 * 0.8 + 0; at heading 270
    // this cameraX times CAM_PLX cancels CAM_VX = -5.38e-9 exactly.
    struct {
        uint16_t dir;
        float cameraX;
        bool zeroY;
        int8_t mapX, mapY;
        int side;
        float perpDist;
    } const rays[] = {
        {0, 0.0f, true, 65, 5, 0, 59.5f},
        {270, 0x1.ce8a96p-28f, false, 5, 0, 1, 4.5f},
    };
    for (const auto& c : rays) {
        CAM_PLACE(5.5f, 5.5f, c.dir);
        DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN)); // sets the camera plane
        const float rawX = c.cameraX * CAM_PLX + CAM_VX;
        const float rawY = c.cameraX * CAM_PLY + CAM_VY;
        ASSERT_EQ(c.zeroY ? rawY : rawX, 0.0f) << "heading " << c.dir;
        const RC_RAY ray = RC_CAST(c.cameraX);
        EXPECT_EQ(c.zeroY ? ray.rayDirY : ray.rayDirX, 0.00001f) << "heading " << c.dir;
        EXPECT_EQ(c.zeroY ? ray.rayDirX : ray.rayDirY, c.zeroY ? rawX : rawY);
        EXPECT_EQ(ray.hit, 'A') << "heading " << c.dir;
        EXPECT_EQ(ray.mapX, c.mapX) << "heading " << c.dir;
        EXPECT_EQ(ray.mapY, c.mapY) << "heading " << c.dir;
        EXPECT_EQ(ray.side, c.side) << "heading " << c.dir;
        EXPECT_FLOAT_EQ(ray.perpDist, c.perpDist) << "heading " << c.dir;
    }

    // Whole frames: no whole-degree heading gives a column an exact zero, so the direction
    // vector is set so that one column's plane term cancels it. A first frame with that
    // component 0 gives the plane term; the second frame cancels it in column 100.
    for (bool zeroY : {false, true}) {
        CAM_PLACE(5.5f, 5.5f, 0);
        CAM_VX = zeroY ? 1.0f : 0.0f;
        CAM_VY = zeroY ? 0.0f : 1.0f;
        DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN));
        const float planeTerm = zeroY ? RC_RAYS.rayDirY[100] : RC_RAYS.rayDirX[100];
        (zeroY ? CAM_VY : CAM_VX) = -planeTerm;
        DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN));
        EXPECT_EQ(zeroY ? RC_RAYS.rayDirY[100] : RC_RAYS.rayDirX[100], 0.00001f)
            << "zeroY " << zeroY;
        EXPECT_EQ(RC_RAYS.hit[100], 'A') << "zeroY " << zeroY;
        EXPECT_EQ(RC_RAYS.mapX[100], zeroY ? 65 : 5) << "zeroY " << zeroY;
        EXPECT_EQ(RC_RAYS.mapY[100], zeroY ? 5 : 65) << "zeroY " << zeroY;
        EXPECT_EQ(RC_RAYS.side[100], zeroY ? 0 : 1) << "zeroY " << zeroY;
        // 59.5 cells to the border along the other axis, whose component the plane's new
        // term has changed from 1.
        EXPECT_FLOAT_EQ(RC_RAYS.perpDist[100],
                        59.5f / (zeroY ? RC_RAYS.rayDirX[100] : RC_RAYS.rayDirY[100]))
            << "zeroY " << zeroY;
    }
}

// On a tie of the two side distances the ray steps in y. From the grid corner (4, 2)
// towards -x and -y both distances start at 0: stepping in y first leads through the open
// [4][1] into the void block [3][1] across an x grid line; stepping in x first would lead
// through [3][2] and cross a y grid line instead.
TEST_F(Rays, TiesStepInY) {
    CAM_PLACE(4.0f, 2.0f, 225);
    DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN));
    int checked = 0;
    for (int col = 0; col < RC_COLUMNS; ++col) {
        if (!(RC_RAYS.rayDirX[col] < 0 && RC_RAYS.rayDirY[col] < 0)) continue;
        ++checked;
        EXPECT_EQ(RC_RAYS.hit[col], '[') << "column " << col;
        EXPECT_EQ(RC_RAYS.mapX[col], 3) << "column " << col;
        EXPECT_EQ(RC_RAYS.mapY[col], 1) << "column " << col;
        EXPECT_EQ(RC_RAYS.side[col], 0) << "column " << col;
        EXPECT_EQ(RC_RAYS.perpDist[col], 0.001f) << "column " << col;
    }
    EXPECT_GT(checked, 300);
    const RC_RAY single = RC_CAST(0.0f);
    EXPECT_EQ(single.hit, '[');
    EXPECT_EQ(single.side, 0);
    EXPECT_EQ(single.mapX, 3);
    EXPECT_EQ(single.mapY, 1);
}

// Walls nearer than 0.001 along the perpendicular are reported at 0.001. The camera's own
// cell is never tested, so a camera inside a wall sees the next cell.
TEST_F(Rays, DistanceFloor) {
    struct {
        float x, y;
        uint16_t dir;
        char hit;
        int8_t mapX, mapY;
        float perpDist;
        const char* what;
    } const cases[] = {
        {1.0f, 30.5f, 180, 'A', 0, 30, 0.001f, "on the border line x = 1"},
        {30.5f, 1.0f, 270, 'A', 30, 0, 0.001f, "on the border line y = 1"},
        {10.5f, 15.0005f, 270, 'K', 10, 14, 0.001f, "inside wall [10][15], 0.0005 from [10][14]"},
        {2.9995f, 1.5f, 0, '[', 3, 1, 0.001f, "0.0005 before the void block"},
        {2.998f, 1.5f, 0, '[', 3, 1, 0.002f, "0.002 before the void block: no floor"},
        {3.5f, 1.5f, 0, 'A', 65, 1, 61.5f, "inside the void block, seeing past it"},
    };
    for (const auto& c : cases) {
        CAM_PLACE(c.x, c.y, c.dir);
        DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN));
        EXPECT_EQ(RC_RAYS.hit[200], c.hit) << c.what;
        EXPECT_EQ(RC_RAYS.mapX[200], c.mapX) << c.what;
        EXPECT_EQ(RC_RAYS.mapY[200], c.mapY) << c.what;
        EXPECT_NEAR(RC_RAYS.perpDist[200], c.perpDist, 2e-6f) << c.what;
        // The single ray along the direction itself meets the same wall.
        const RC_RAY single = RC_CAST(0.0f);
        EXPECT_EQ(single.mapX, c.mapX) << c.what;
        EXPECT_EQ(single.mapY, c.mapY) << c.what;
        EXPECT_NEAR(single.perpDist, c.perpDist, 2e-6f) << c.what;
        for (int col = 0; col < RC_COLUMNS; ++col) {
            EXPECT_GE(RC_RAYS.perpDist[col], 0.001f) << c.what << ", column " << col;
        }
    }
}

// Debug builds check every cell index of the march before the grid is read, so a camera
// placed outside the interior (which the frame step never allows) stops the program at once.
TEST_F(Rays, MarchRangeCheckInDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "range checks are compiled out of this build";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            CAM_PLACE(0.5f, 30.5f, 180);
            DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN));
        },
        "Assertion");
    EXPECT_DEATH(
        {
            CAM_PLACE(0.5f, 30.5f, 180);
            RC_CAST(0.0f);
        },
        "Assertion");
#endif
}

float LARGEST_PERPDIST() {
    float largest = 0;
    for (float perpDist : RC_RAYS.perpDist) largest = std::max(largest, perpDist);
    return largest;
}

TEST_F(Rays, LargestDistanceOfTheFrame) {
    // A far view, then a near one: the figure is the frame's own, not a running maximum.
    struct {
        float x, y;
        uint16_t dir;
    } const poses[] = {{1.5f, 1.5f, 0}, {2.0f, 32.5f, 0}, {1.2f, 1.2f, 225}, {15.5f, 15.5f, 90}};
    float previous = 0;
    for (const auto& p : poses) {
        CAM_PLACE(p.x, p.y, p.dir);
        DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN));
        EXPECT_EQ(ZBUFFERMDW, LARGEST_PERPDIST()) << p.x << ", " << p.y << " heading " << p.dir;
        EXPECT_NE(ZBUFFERMDW, previous);
        previous = ZBUFFERMDW;
    }
}

// Every ray of the last frame ended on a wall cell inside the grid, at a sound distance, and
// ZBUFFERMDW is the frame's largest distance. Returns an empty string or the first fault.
std::string FRAME_FAULT() {
    for (int col = 0; col < RC_COLUMNS; ++col) {
        const int x = RC_RAYS.mapX[col], y = RC_RAYS.mapY[col];
        const uint8_t hit = RC_RAYS.hit[col];
        const float perpDist = RC_RAYS.perpDist[col];
        std::ostringstream fault;
        fault << "column " << col << " at " << CAM_X << ", " << CAM_Y << " heading " << CAM_DIR
              << ": ";
        if (x < 0 || x >= MAP_SIZE || y < 0 || y >= MAP_SIZE) {
            fault << "cell " << x << ", " << y << " outside the grid";
            return fault.str();
        }
        if (!MAP_BWALLS[hit] || hit != MAP_CGRID[x][y]) {
            fault << "ended on '" << hit << "' at " << x << ", " << y;
            return fault.str();
        }
        if (!(perpDist >= 0.001f && perpDist < 200.0f)) {
            fault << "perpDist " << perpDist;
            return fault.str();
        }
    }
    if (ZBUFFERMDW != LARGEST_PERPDIST()) return "ZBUFFERMDW is not the largest perpDist";
    return "";
}

TEST_F(Rays, EveryRayEndsOnAWallInsideTheGrid) {
    // Poses on the interior's bounds, on grid lines, inside the void block and the lettered
    // walls, in the enclosure and out in the open, along every reachable heading.
    const float coords[] = {1.0f,  1.5f,  2.999f, 3.0f,  3.5f,  10.0f,
                            10.5f, 15.0f, 20.75f, 33.3f, 64.0f, 64.999f};
    for (float x : coords) {
        for (float y : coords) {
            for (uint16_t dir = 0; dir < 360; dir += 15) {
                CAM_PLACE(x, y, dir);
                DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN));
                const std::string fault = FRAME_FAULT();
                ASSERT_EQ(fault, "");
            }
        }
    }
    // Scattered poses with any whole heading, from a fixed pseudo-random sequence.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int pose = 0; pose < 300; ++pose) {
        const float x = 1.0f + static_cast<float>(next() >> 8) / 16777216.0f * 63.999f;
        const float y = 1.0f + static_cast<float>(next() >> 8) / 16777216.0f * 63.999f;
        CAM_PLACE(x, y, static_cast<uint16_t>(next() % 360));
        DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN));
        const std::string fault = FRAME_FAULT();
        ASSERT_EQ(fault, "");
    }
}

TEST_F(Rays, LongWalksIntoEveryBorder) {
    // Whole frames with the keys held: from the middle of the map into the border along
    // every reachable heading, forward and back, and on along the border once there. Frames
    // far from the border are only stepped; the last cells before it and every frame on it
    // are drawn and checked.
    for (uint16_t dir = 0; dir < 360; dir += 5) {
        for (int key : {SDLK_UP, SDLK_DOWN}) {
            CAM_PLACE(32.5f, 32.5f, dir);
            std::memset(KEYPRESS, 0, sizeof KEYPRESS);
            KEYPRESS[key] = 1;
            int framesOnBorder = 0;
            for (int frame = 0; frame < 1000 && framesOnBorder < 25; ++frame) {
                const float margin = std::min(std::min(CAM_X - 1.0f, 64.999f - CAM_X),
                                              std::min(CAM_Y - 1.0f, 64.999f - CAM_Y));
                if (margin > 1.5f) {
                    CAM_STEP(KEY_MOVES());
                    continue;
                }
                DRAW_ALL();
                const std::string fault = FRAME_FAULT();
                ASSERT_EQ(fault, "") << "frame " << frame;
                if (margin <= 0.0f) ++framesOnBorder;
            }
            EXPECT_EQ(framesOnBorder, 25) << "heading " << dir;
        }
    }
    // Circling with the up and a turn key held, close to a corner.
    CAM_PLACE(1.3f, 1.3f, 0);
    std::memset(KEYPRESS, 0, sizeof KEYPRESS);
    KEYPRESS[SDLK_UP] = 1;
    KEYPRESS[SDLK_LEFT] = 1;
    for (int frame = 0; frame < 144; ++frame) {
        DRAW_ALL();
        const std::string fault = FRAME_FAULT();
        ASSERT_EQ(fault, "") << "frame " << frame;
    }
}

} // namespace
