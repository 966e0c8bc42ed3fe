// Camera state and its step: turning, walking, keeping the camera inside the open
// interior of the map.
#include "world/camera.h"

#include <algorithm>
#include <cmath>

float CAM_X = 1.5f;
float CAM_Y = 1.5f;
uint16_t CAM_DIR = 0;
float CAM_VX = 1.0f;
float CAM_VY = 0.0f;
float CAM_PLX = 0;
float CAM_PLY = 0;

namespace {

// The degree-to-radian factor to ten significant digits, in double precision; the
// directions, and so every frame, depend on exactly this figure.
constexpr double CAM_DEG = 0.0174532925;

void CAM_DIRECTION() {
    CAM_VX = static_cast<float>(std::cos(CAM_DIR * CAM_DEG));
    CAM_VY = static_cast<float>(std::sin(CAM_DIR * CAM_DEG));
}

} // namespace

void CAM_PLACE(float x, float y, uint16_t dir) {
    CAM_X = x;
    CAM_Y = y;
    CAM_DIR = static_cast<uint16_t>(dir % 360);
    CAM_DIRECTION();
}

void CAM_STEP(CAM_MOVES moves) {
    if (moves.left) {
        CAM_DIR = static_cast<uint16_t>(CAM_DIR >= 5 ? CAM_DIR - 5 : CAM_DIR + 355);
    }
    if (moves.right) CAM_DIR = static_cast<uint16_t>(CAM_DIR + 5);
    CAM_DIR = static_cast<uint16_t>(CAM_DIR % 360);
    CAM_DIRECTION();
    if (moves.forward) {
        CAM_X = CAM_X + CAM_VX / 10.0f;
        CAM_Y = CAM_Y + CAM_VY / 10.0f;
    }
    if (moves.back) {
        CAM_X = CAM_X - CAM_VX / 10.0f;
        CAM_Y = CAM_Y - CAM_VY / 10.0f;
    }
    // The camera walks through walls, but never out of the open interior, so every ray
    // starts inside the border and meets it before leaving the grid.
    CAM_X = std::clamp(CAM_X, CAM_MIN, CAM_MAX);
    CAM_Y = std::clamp(CAM_Y, CAM_MIN, CAM_MAX);
}
