// Tests of the camera step: turning by 5 degrees, the direction from the heading, walking a
// tenth of a cell, and the clamp that keeps the camera inside the open interior.
#include "world/camera.h"

#include <gtest/gtest.h>

namespace {

enum KEYS { NONE = 0, LEFT = 1, RIGHT = 2, UP = 4, DOWN = 8 };

// The moves of the following camera steps.
CAM_MOVES HELD{};

void HOLD(int keys) {
    HELD = {(keys & LEFT) != 0, (keys & RIGHT) != 0, (keys & UP) != 0, (keys & DOWN) != 0};
}

class CameraStep : public ::testing::Test {
  protected:
    void TearDown() override { HOLD(NONE); }
};

TEST_F(CameraStep, Turning) {
    struct {
        uint16_t from;
        int keys;
        uint16_t to;
    } const cases[] = {
        {0, LEFT, 355},       {4, LEFT, 359},  {5, LEFT, 0},  {100, LEFT, 95},
        {355, RIGHT, 0},      {357, RIGHT, 2}, {0, RIGHT, 5}, {3, LEFT | RIGHT, 3},
        {0, LEFT | RIGHT, 0}, {90, NONE, 90},  {90, UP, 90},
    };
    for (const auto& c : cases) {
        CAM_PLACE(10.5f, 10.5f, c.from);
        HOLD(c.keys);
        CAM_STEP(HELD);
        EXPECT_EQ(CAM_DIR, c.to) << "from " << c.from << " keys " << c.keys;
    }
}

TEST_F(CameraStep, DirectionFollowsTheHeadingOfTheSameFrame) {
    // Heading 0 turned left: the direction is recomputed for 355 in the same step.
    CAM_PLACE(10.5f, 10.5f, 0);
    HOLD(LEFT);
    CAM_STEP(HELD);
    EXPECT_FLOAT_EQ(CAM_VX, 0.99619472f);
    EXPECT_FLOAT_EQ(CAM_VY, -0.087155752f);

    // Heading 90 through the ten-digit degree constant in double precision: cos is not 0
    // but 1.79489679e-9 (a float constant for pi / 180 would give about -4.4e-8).
    CAM_PLACE(10.5f, 10.5f, 0);
    HOLD(RIGHT);
    for (int frame = 0; frame < 18; ++frame) CAM_STEP(HELD);
    EXPECT_EQ(CAM_DIR, 90);
    EXPECT_EQ(CAM_VX, 0x1.ed60a2p-30f);
    EXPECT_EQ(CAM_VY, 1.0f);
}

// A frame that turns and walks at once walks along the heading it has just turned to.
TEST_F(CameraStep, WalkingFollowsTheTurnOfTheSameFrame) {
    struct {
        uint16_t from;
        int keys;
        float toX, toY;
    } const cases[] = {
        // cos and sin of 355 degrees: 0.99619472, -0.087155752.
        {0, LEFT | UP, 10.5996195f, 10.4912844f},
        // Of 5 degrees, walking back.
        {0, RIGHT | DOWN, 10.4003805f, 10.4912844f},
        // Of 90 degrees, not of the 85 turned from.
        {85, RIGHT | UP, 10.5f, 10.6f},
    };
    for (const auto& c : cases) {
        CAM_PLACE(10.5f, 10.5f, c.from);
        HOLD(c.keys);
        CAM_STEP(HELD);
        EXPECT_FLOAT_EQ(CAM_X, c.toX) << "from " << c.from << " keys " << c.keys;
        EXPECT_FLOAT_EQ(CAM_Y, c.toY) << "from " << c.from << " keys " << c.keys;
    }
}

TEST_F(CameraStep, HeadingNinetyWalksAlongY) {
    CAM_PLACE(1.5f, 1.5f, 90);
    HOLD(UP);
    for (int frame = 1; frame <= 10; ++frame) {
        const float before = CAM_Y;
        CAM_STEP(HELD);
        EXPECT_NEAR(CAM_Y - before, 0.1f, 1e-6f) << "frame " << frame;
        // cos 90 degrees is about 1.8e-9: a tenth of it vanishes in the rounding of 1.5.
        EXPECT_EQ(CAM_X, 1.5f) << "frame " << frame;
    }
    EXPECT_NEAR(CAM_Y, 2.5f, 1e-5f);
}

TEST_F(CameraStep, FiveFramesForwardFromTheStart) {
    CAM_PLACE(1.5f, 1.5f, 0);
    HOLD(UP);
    for (int frame = 0; frame < 5; ++frame) CAM_STEP(HELD);
    EXPECT_FLOAT_EQ(CAM_X, 2.0f);
    EXPECT_EQ(CAM_Y, 1.5f);

    // Back again with the down arrow.
    HOLD(DOWN);
    for (int frame = 0; frame < 5; ++frame) CAM_STEP(HELD);
    EXPECT_FLOAT_EQ(CAM_X, 1.5f);
    EXPECT_EQ(CAM_Y, 1.5f);
}

TEST_F(CameraStep, ClampAtEachBorder) {
    struct {
        float x, y;
        uint16_t dir;
        int keys;
        float toX, toY;
        const char* what;
    } const cases[] = {
        {1.05f, 30.5f, 180, UP, 1.0f, 30.5f, "x = 1 walking forward"},
        {1.05f, 30.5f, 0, DOWN, 1.0f, 30.5f, "x = 1 walking back"},
        {64.95f, 30.5f, 0, UP, 64.999f, 30.5f, "x = 64.999 walking forward"},
        {64.95f, 30.5f, 180, DOWN, 64.999f, 30.5f, "x = 64.999 walking back"},
        {30.5f, 1.05f, 270, UP, 30.5f, 1.0f, "y = 1 walking forward"},
        {30.5f, 1.05f, 90, DOWN, 30.5f, 1.0f, "y = 1 walking back"},
        {30.5f, 64.95f, 90, UP, 30.5f, 64.999f, "y = 64.999 walking forward"},
        {30.5f, 64.95f, 270, DOWN, 30.5f, 64.999f, "y = 64.999 walking back"},
        {1.0f, 1.0f, 225, UP, 1.0f, 1.0f, "corner 1, 1"},
        {64.999f, 64.999f, 45, UP, 64.999f, 64.999f, "corner 64.999, 64.999"},
        {1.0f, 64.999f, 135, UP, 1.0f, 64.999f, "corner 1, 64.999"},
        {1.02f, 5.5f, 175, UP, 1.0f, 5.5087156f, "sliding along x = 1"},
    };
    for (const auto& c : cases) {
        CAM_PLACE(c.x, c.y, c.dir);
        HOLD(c.keys);
        CAM_STEP(HELD);
        EXPECT_FLOAT_EQ(CAM_X, c.toX) << c.what;
        EXPECT_FLOAT_EQ(CAM_Y, c.toY) << c.what;
    }
    // The bounds themselves are exact: the clamp lands on these floats, not near them.
    CAM_PLACE(64.95f, 1.05f, 315);
    HOLD(UP);
    CAM_STEP(HELD);
    EXPECT_EQ(CAM_X, 64.999f);
    EXPECT_EQ(CAM_Y, 1.0f);
}

TEST_F(CameraStep, LongWalksStayInside) {
    for (uint16_t dir = 0; dir < 360; dir += 5) {
        CAM_PLACE(32.5f, 32.5f, dir);
        HOLD(UP);
        for (int frame = 0; frame < 1000; ++frame) {
            CAM_STEP(HELD);
            ASSERT_GE(CAM_X, 1.0f) << "heading " << dir << " frame " << frame;
            ASSERT_LE(CAM_X, 64.999f) << "heading " << dir << " frame " << frame;
            ASSERT_GE(CAM_Y, 1.0f) << "heading " << dir << " frame " << frame;
            ASSERT_LE(CAM_Y, 64.999f) << "heading " << dir << " frame " << frame;
        }
        // 100 cells of walking reach the border along every heading.
        const bool onBorder =
            CAM_X == 1.0f || CAM_X == 64.999f || CAM_Y == 1.0f || CAM_Y == 64.999f;
        EXPECT_TRUE(onBorder) << "heading " << dir << " at " << CAM_X << ", " << CAM_Y;
    }
}

} // namespace
