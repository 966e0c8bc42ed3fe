// Terminal capabilities through terminfo: setupterm with an error pointer (so it never
// prints or exits), and each capability copied without its padding into a buffer of its own.
#include "app/terminal.h"

#include <cstdlib>
#include <cstring>
#include <term.h>
#include <unistd.h>

namespace {

// Room for the longest sequence kept.
constexpr size_t TERM_ROOM = 512;

struct TERM_BUFFER {
    char bytes[TERM_ROOM];
    size_t len;
};

TERM_BUFFER TERM_CLEARBUF, TERM_ENTERBUF, TERM_LEAVEBUF;

// The length of the padding mark "$<" digits [ "." digit ] [ "*" ] [ "/" ] ">" that starts
// at cap, or 0 if none does. terminfo asks for a delay there, which tputs would fill with
// pad characters (NUL bytes on most terminals): no terminal this runs on needs one.
size_t TERM_PADDING(const char* cap) {
    if (cap[0] != '$' || cap[1] != '<') return 0;
    size_t i = 2;
    while ((cap[i] >= '0' && cap[i] <= '9') || cap[i] == '.' || cap[i] == '*' || cap[i] == '/') ++i;
    return cap[i] == '>' && i > 2 ? i + 1 : 0;
}

// The capability's sequence without its padding, in buffer, or an empty one if the terminal
// lacks it or it does not fit. The three capabilities read take no parameters, so the rest
// is written as it stands.
TERM_SEQ TERM_EXPAND(const char* name, TERM_BUFFER& buffer) {
    buffer.len = 0;
    const char* cap = tigetstr(name);
    if (cap == nullptr || cap == reinterpret_cast<char*>(-1) || *cap == '\0') return {"", 0};
    while (*cap != '\0') {
        if (const size_t pad = TERM_PADDING(cap)) {
            cap += pad;
            continue;
        }
        if (buffer.len == TERM_ROOM) return {"", 0};
        buffer.bytes[buffer.len++] = *cap++;
    }
    if (buffer.len == 0) return {"", 0};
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
