// Command-line arguments: the usage (what the viewer is, its keys, the environment it reads,
// where it looks for textures) and the version, and the refusal of anything else.
#include "app/options.h"

#include "app/console.h"
#include "textures/folders.h"

#include <cstring>
#include <string>

#if !defined(GC_VERSION)
// The version is joined to the neighbouring string literals at compile time, so a definition from
// the build must itself be a quoted literal.
#define GC_VERSION "unknown"
#endif

namespace {

// Built at each call, since the texture folder it names is looked up from where this copy of the
// viewer sits.
std::string SYS_USAGE() {
    const std::string data = SPR_DATAFOLDER(SPR_SELFPATH());
    return "gridcaster " GC_VERSION ": a first-person view of a 66 x 66 grid world, drawn by ray\n"
           "casting with textured walls in a 400 x 300 window; a status line per frame.\n"
           "\n"
           "Usage: gridcaster            opens the window\n"
           "       gridcaster --help     prints this\n"
           "       gridcaster --version  prints the version\n"
           "\n"
           "Keys: Left and Right turn, Up and Down walk, Escape quits (so does closing the\n"
           "window).\n"
           "\n"
           "Environment:\n"
           "  DISPLAY                       the X server the window opens on\n"
           "  SDL_VIDEODRIVER=dummy         runs without a window\n"
           "  SDL12COMPAT_WINDOW_SCALING=N  a window N times as large (sharp with\n"
           "                                SDL12COMPAT_SCALE_METHOD=nearest)\n"
           "  GRIDCASTER_SIMD=LEVEL         caps the vector level: portable, avx2 or avx512\n"
           "  TERM                          the terminal the status lines are drawn on\n"
           "\n"
           "Textures: wA.bmp ... wZ.bmp, from sprites/ in the working directory whenever\n"
           "anything of that name is there, otherwise from " +
           (data.empty() ? std::string("nowhere (this copy of the viewer has no data folder)")
                         : data + "/") +
           "\n"
           "\n"
           "The manual: man gridcaster\n";
}

} // namespace

int SYS_OPTIONS(int argc, const char* const* argv) {
    // Also covers an argc of 0, where argv[1] must not be read.
    if (argc <= 1) return -1;
    const char* arg = argv[1];
    std::string refused;
    // The count is tested before the words, so "--help extra" prints no usage: it is refused with
    // "unexpected argument 'extra' after '--help'" and status 2.
    if (argc > 2) {
        refused = std::string("unexpected argument '") + argv[2] + "' after '" + arg +
                  "': see gridcaster --help";
    } else if (std::strcmp(arg, "--help") == 0) {
        // Must come before the write: a closed standard output ends the program here with EBADF.
        CON_CHECKOUT();
        // CON_WRITE rather than CON_WRITELN, as the usage already ends in a line break.
        CON_WRITE(SYS_USAGE().c_str());
        return 0;
    } else if (std::strcmp(arg, "--version") == 0) {
        CON_CHECKOUT();
        CON_WRITELN("gridcaster " GC_VERSION);
        return 0;
    } else {
        refused = std::string("no such argument '") + arg +
                  "': gridcaster takes none, or --help or --version (see gridcaster --help)";
    }
    // Both refusals end here. Nothing goes to standard output, so it is not checked, and main
    // returns the 2 because it is not negative.
    CON_ERRORLN(refused.c_str());
    return 2;
}
