// Ray casting: one ray per screen column from the camera through the grid, stepping from
// grid line to grid line until it meets a wall cell, with an approximate square root.
#pragma once

// Camera plane: the direction turned by +90 degrees and scaled by CAM_FOV, recomputed at
// the start of every frame.
extern float CAM_PLX;
extern float CAM_PLY;

// The largest perpendicular wall distance of the last frame.
extern float ZBUFFERMDW;

// Approximate square root: the bit-trick reciprocal root with one Newton step, inverted.
// Slightly above the true root (by at most about two parts in a thousand).
float SQRT3(float x);

// Draws one frame into the surface: casts the 400 rays left to right and hands each
// column's result to the column drawing.
void DRAW_RC();
