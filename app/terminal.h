// Terminal capabilities of standard output, read once from the terminfo database: the clear
// and the alternate screen's enter and leave sequences, without padding characters.
#pragma once

#include <cstddef>

// One control sequence ready to be written as it is: empty when the terminal lacks it.
struct TERM_SEQ {
    const char* data;
    size_t len;
};

// What the console may send to file descriptor fd. A pipe, a file, an unset, unknown or
// "dumb" TERM, or a terminal without a clear gives none at all.
struct TERM_CAPS {
    TERM_SEQ clear; // blanks the screen and homes the cursor
    TERM_SEQ enter; // switches to the alternate screen (empty: it has none)
    TERM_SEQ leave; // back to the main screen
};

// Looks up the terminal on fd (only if fd is a terminal). The sequences stay valid for the
// whole run; nothing is written.
TERM_CAPS TERM_PROBE(int fd);
