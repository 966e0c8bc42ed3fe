// Shared test set-up: starts the viewer's video and world under SDL's dummy driver,
// with the working directory of the caller's choice, so no window is needed.
#pragma once

#include <string>

// The repository root (holds sprites/).
std::string TEST_SOURCEDIR();

// Sets SDL_VIDEODRIVER=dummy, changes to dir and runs the viewer's start-up (video surface,
// event record, textures from dir/sprites, map). Idempotent within one test process.
void TEST_START(const std::string& dir);
