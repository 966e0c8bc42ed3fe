// Smoke test of the shared harness: the viewer starts under the dummy driver and draws
// one frame.
#include "app/shell.h"
#include "render/depth.h"
#include "render/frame.h"
#include "render/raycast.h"
#include "tests/harness.h"

#include <gtest/gtest.h>

TEST(Harness, StartsAndDrawsAFrame) {
    TEST_START(TEST_SOURCEDIR());
    ASSERT_NE(SYS_SCREEN, nullptr);
    DRAW_RC();
    EXPECT_GT(ZBUFFERMDW, 0.0f);
}
