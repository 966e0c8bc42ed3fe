// Tests of the rays' end points: none before a frame is cast, the start frame's known points,
// and over a sweep of poses every end point on the face of its ray's wall cell, where the
// ray's distance puts it.
#include "app/shell.h"
#include "render/frame.h"
#include "render/rayends.h"
#include "tests/harness.h"
#include "world/camera.h"
#include "world/map.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs first in this process: nothing has cast a ray yet.
TEST(RayEnds, NoneBeforeTheFirstFrame) {
    TEST_START(TEST_SOURCEDIR());
    float ends[2 * RC_COLUMNS] = {7.0f};
    EXPECT_FALSE(RC_ENDPOINTS(ends));
    EXPECT_EQ(ends[0], 7.0f);
}

TEST(RayEnds, StartFrame) {
    TEST_START(TEST_SOURCEDIR());
    DEFMAP();
    CAM_PLACE(1.5f, 1.5f, 0);
    DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN));
    float ends[2 * RC_COLUMNS];
    ASSERT_TRUE(RC_ENDPOINTS(ends));
    // Column 0 looks along (1, -0.8) and meets the border's y = 1 face at x = 1.5 + 0.625;
    // column 200, nearly straight ahead, meets the void block's west face at x = 3.
    EXPECT_EQ(ends[0], 2.125f);
    EXPECT_EQ(ends[1], 1.0f);
    EXPECT_EQ(ends[400], 3.0f);
    EXPECT_NEAR(ends[401], 1.5f, 1e-5f);
}

TEST(RayEnds, OnTheFaceOfTheWallCellAtTheRaysDistance) {
    TEST_START(TEST_SOURCEDIR());
    DEFMAP();
    struct {
        float x, y;
    } const places[] = {{1.5f, 1.5f},    {1.0f, 1.0f},   {64.999f, 64.999f}, {15.5f, 15.5f},
                        {10.5f, 12.25f}, {20.0f, 14.7f}, {33.3f, 47.9f},     {2.5f, 1.5f}};
    int checked = 0;
    for (const auto& place : places) {
        for (uint16_t dir = 0; dir < 360; dir += 5) {
            CAM_PLACE(place.x, place.y, dir);
            DRAW_RC(SYS_SURFACEROWS(SYS_SCREEN));
            float ends[2 * RC_COLUMNS];
            ASSERT_TRUE(RC_ENDPOINTS(ends));
            for (int c = 0; c < RC_COLUMNS; ++c) {
                const RC_RAY ray = RC_RAYOF(RC_RAYS, c);
                const float x = ends[2 * c], y = ends[2 * c + 1];
                // The face the ray came through: the cell's near side in its direction.
                const float faceX = ray.mapX + (ray.rayDirX < 0 ? 1.0f : 0.0f);
                const float faceY = ray.mapY + (ray.rayDirY < 0 ? 1.0f : 0.0f);
                const auto where = [&] {
                    return ::testing::Message() << "at (" << place.x << ", " << place.y
                                                << ") heading " << dir << ", column " << c;
                };
                // At the distance's floor of 0.001 the camera stands on the face, and the
                // point may lie that far off it along the ray.
                const float floor = ray.perpDist <= 0.001f ? 0.002f : 0.0f;
                // Along the face the point lies within the cell, give or take what the march's
                // approximate square root lets it stray near a corner: a few parts in a
                // thousand of the distance.
                const float slack = floor + 1e-4f + 0.003f * ray.perpDist;
                if (ray.side == 0) {
                    ASSERT_EQ(x, faceX) << where();
                    ASSERT_GE(y, ray.mapY - slack) << where();
                    ASSERT_LE(y, ray.mapY + 1 + slack) << where();
                } else {
                    ASSERT_EQ(y, faceY) << where();
                    ASSERT_GE(x, ray.mapX - slack) << where();
                    ASSERT_LE(x, ray.mapX + 1 + slack) << where();
                }
                // The distance along the ray as the renderer measured it.
                const float tolerance = floor + 1e-4f * (1 + ray.perpDist);
                ASSERT_NEAR(x, CAM_X + ray.perpDist * ray.rayDirX, tolerance) << where();
                ASSERT_NEAR(y, CAM_Y + ray.perpDist * ray.rayDirY, tolerance) << where();
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, static_cast<int>(std::size(places)) * 72 * RC_COLUMNS);
}

} // namespace
