// Camera state and its step: turns and moves the camera by this frame's moves, and keeps it
// inside the open interior.
#pragma once

#include <cstdint>

// Position in cell units; kept inside the open interior [1.0, 64.999].
extern float CAM_X;
extern float CAM_Y;
// Heading in whole degrees, 0 ... 359; 0 looks along +x, 90 along +y.
extern uint16_t CAM_DIR;
// Unit direction vector, recomputed from CAM_DIR at every step.
extern float CAM_VX;
extern float CAM_VY;
// Camera plane: the direction turned by +90 degrees and scaled by CAM_FOV, recomputed by
// CAM_PLANE at the start of every frame.
extern float CAM_PLX;
extern float CAM_PLY;
// Length of the camera plane relative to the direction (about 77 degrees across).
inline constexpr float CAM_FOV = 0.8f;
// Eye-height figure: 120 puts the eye at half the wall height.
inline constexpr uint8_t CAM_Z = 120;

inline constexpr float CAM_MIN = 1.0f;
inline constexpr float CAM_MAX = 64.999f;

// Puts the camera at (x, y) with heading dir and recomputes the direction vector.
// For tests, benchmarks and tools; the viewer itself starts at (1.5, 1.5), heading 0.
void CAM_PLACE(float x, float y, uint16_t dir);

// Derives the camera plane from the direction vector; the renderer calls it at the start
// of every frame, inline, so that the ray march keeps the plane in registers.
inline void CAM_PLANE() {
    CAM_PLX = -CAM_VY * CAM_FOV;
    CAM_PLY = CAM_FOV * CAM_VX;
}

// This frame's turn and walk: each move asked for or not. Both turns together cancel out;
// both walks are both made, forward first.
struct CAM_MOVES {
    bool left;    // turn 5 degrees to the left
    bool right;   // turn 5 degrees to the right
    bool forward; // walk a tenth of a cell along the heading
    bool back;    // walk a tenth of a cell against it
};

// The camera half of a frame: turn 5 degrees per frame left or right, recompute the
// direction, walk a tenth of a cell forward or back, keep the position inside the interior.
void CAM_STEP(CAM_MOVES moves);
