// Shared test set-up: the viewer's own start-up under SDL's dummy video driver.
// Runs once per test process; later calls only change the working directory.
#include "tests/harness.h"

#include "app/shell.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

std::string TEST_SOURCEDIR() {
    return GC_SOURCE_DIR;
}

void TEST_START(const std::string& dir) {
    static bool started = false;
    if (chdir(dir.c_str()) != 0) throw std::runtime_error("cannot change to " + dir);
    if (started) return;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    INITALL();
    started = true;
}
