// Command-line arguments: --help and --version, answered on standard output without a
// window or a display; any other argument is refused.
#pragma once

// Handles the arguments of main: returns the exit status when they were answered here (0
// after --help or --version, 2 for an argument the viewer does not take, with one line on
// stderr that names it), or -1 when there are none and the viewer runs.
int SYS_OPTIONS(int argc, const char* const* argv);
