// Terminal capabilities through terminfo: setupterm with an error pointer (so it never
// prints or exits), and each capability expanded by tputs into a buffer of its own.
#include "app/terminal.h"

#include <cstdlib>
#include <cstring>
#include <term.h>
#include <unistd.h>

namespace {

// Room for the longest sequence with its padding bytes (vt100's clear pads by 50 ms).
constexpr size_t TERM_ROOM = 512;

struct TERM_BUFFER {
    char bytes[TERM_ROOM];
    size_t len;
};

TERM_BUFFER TERM_CLEARBUF, TERM_ENTERBUF, TERM_LEAVEBUF;

// Where tputs' output routine appends; tputs gives it no context of its own.
TERM_BUFFER* TERM_TARGET = nullptr;

int TERM_COLLECT(int c) {
    if (TERM_TARGET->len < TERM_ROOM) TERM_TARGET->bytes[TERM_TARGET->len++] = static_cast<char>(c);
    return c;
}

// The capability's sequence expanded into buffer, or an empty one if the terminal lacks it
// or its expansion does not fit.
TERM_SEQ TERM_EXPAND(const char* name, TERM_BUFFER& buffer) {
    buffer.len = 0;
    char* cap = tigetstr(name);
    if (cap == nullptr || cap == reinterpret_cast<char*>(-1) || *cap == '\0') return {"", 0};
    TERM_TARGET = &buffer;
    tputs(cap, 1, TERM_COLLECT);
    TERM_TARGET = nullptr;
    if (buffer.len == 0 || buffer.len >= TERM_ROOM) return {"", 0};
    return {buffer.bytes, buffer.len};
}

} // namespace

TERM_CAPS TERM_PROBE(int fd) {
    TERM_CAPS caps{{"", 0}, {"", 0}, {"", 0}};
    if (isatty(fd) != 1) return caps;
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return caps;
    int error = 0;
    if (setupterm(term, fd, &error) != 0) return caps;
    caps.clear = TERM_EXPAND("clear", TERM_CLEARBUF);
    // Without a clear the screen cannot be redrawn in place: plain lines, as for a pipe.
    if (caps.clear.len == 0) return caps;
    caps.enter = TERM_EXPAND("smcup", TERM_ENTERBUF);
    caps.leave = TERM_EXPAND("rmcup", TERM_LEAVEBUF);
    if (caps.enter.len == 0 || caps.leave.len == 0) caps.enter = caps.leave = {"", 0};
    return caps;
}
