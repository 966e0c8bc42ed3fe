// Shared test set-up: starts the viewer's video and world under SDL's dummy driver, with
// the working directory of the caller's choice, so no window is needed; and shared checks.
#pragma once

#include <string>

struct RC_RAY;
struct RC_RAYARRAYS;

// The repository root (holds sprites/).
std::string TEST_SOURCEDIR();

// Sets SDL_VIDEODRIVER=dummy, changes to dir and runs the viewer's start-up (video surface,
// event record, textures from dir/sprites, map). Idempotent within one test process.
void TEST_START(const std::string& dir);

// Makes a new, empty folder gridcaster-NAME-XXXXXX (a unique suffix) in the system's
// temporary folder and returns its path; "" if it cannot be made. The caller removes it.
std::string TEST_TEMPDIR(const std::string& name);

// Writes the video surface's 400 x 300 pixels as a binary PPM (their red, green and blue
// through the surface's format) to path; false, with the reason on stderr, if it cannot.
bool TEST_WRITEFRAME(const std::string& path);

// Whether column c's ray in rays is ray bit for bit, field by field: cell, character, side,
// distance and direction.
bool TEST_SAMERAY(const RC_RAYARRAYS& rays, int c, const RC_RAY& ray);
