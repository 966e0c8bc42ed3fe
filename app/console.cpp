// Text console on standard output: unbuffered, checked writes to file descriptor 1.
// A failed write ends the program at once, with the errno as exit status.
#include "app/console.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

[[noreturn]] void CON_FAIL(int err) {
    _exit(err != 0 ? err : EIO);
}

void CON_RAW(int fd, const char* data, size_t len, bool checked) {
    while (len > 0) {
        ssize_t n = write(fd, data, len);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (checked) CON_FAIL(errno);
            return;
        }
        data += n;
        len -= static_cast<size_t>(n);
    }
}

} // namespace

void CON_CHECKOUT() {
    if (fcntl(1, F_GETFD) == -1) CON_FAIL(EBADF);
}

void CON_WRITE(const char* text) {
    CON_RAW(1, text, std::strlen(text), true);
}

void CON_ENDLINE() {
    CON_RAW(1, "\n", 1, true);
}

void CON_WRITELN(const char* text) {
    std::string line = text;
    line += '\n';
    CON_RAW(1, line.data(), line.size(), true);
}

void CON_CLEAR() {
    static const bool terminal = isatty(1) == 1;
    if (terminal) {
        CON_WRITE("\x1b[2J\x1b[H");
    } else {
        CON_ENDLINE();
    }
}

void CON_ERRORLN(const char* text) {
    std::string line = "gridcaster: ";
    line += text;
    line += '\n';
    CON_RAW(2, line.data(), line.size(), false);
}
