// Text console on standard output: unbuffered, checked writes to file descriptor 1, the
// clear and the alternate screen from the terminal's own capabilities, Ctrl-Z and a hangup.
#include "app/console.h"

#include "app/signals.h"
#include "app/terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What standard output is, looked up at the first clear (after every start-up line).
TERM_CAPS CON_CAPS{{"", 0}, {"", 0}, {"", 0}};
bool CON_PROBED = false;

// The run is on the alternate screen (read by the Ctrl-Z handler and at exit).
volatile sig_atomic_t CON_ONALT = 0;

// A line has been started and not ended; it is a status line.
bool CON_LINEOPEN = false;
bool CON_STATUSOPEN = false;

// After a termination signal, a write that could not go at once was given up: nothing more
// is written, so no line is left half written.
bool CON_CUT = false;

// The last status line, for the main screen at shutdown.
char CON_LAST[64] = {};

// While the run is on the alternate screen, what is written there that a log would keep
// (the quit line, and standard error when it is the same terminal) also goes to an in-memory
// file, CON_HELD, and is written out on the main screen when the run leaves the alternate
// one, in the order written. Standard error is redirected into it; CON_MAINERR is the
// terminal it was on (-1 when standard error is elsewhere and left alone).
int CON_HELD = -1;
int CON_MAINERR = -1;

// Standard output was a terminal at start. After a hangup isatty() no longer says so, and
// a write then fails with EIO: that is the terminal going away, not a failed write.
bool CON_WASTTY = false;

// The diagnostics written before the alternate screen was entered (the start-up ones): the
// first few are written again above each status line there, when standard error is that
// same terminal, so that they are not hidden while the window is open.
constexpr int CON_EARLYSHOWN = 5;
char CON_EARLY[CON_EARLYSHOWN][256] = {};
int CON_EARLYCOUNT = 0;

// Result of a send that was given up after a termination signal.
constexpr int CON_GAVEUP = -1;

[[noreturn]] void CON_FAIL(int err) {
    if (err == 0) err = EIO;
    // A reader that went away (`| head`) is no failure worth a word.
    if (err != EPIPE) {
        std::string line = "cannot write to standard output: ";
        line += std::strerror(err);
        CON_ERRORLN(line.c_str());
    }
    _exit(err);
}

// A pipe that can take len bytes at once. A pipe of one buffer never polls writable while
// anything sits in it, although a write that fits goes straight through: the room is asked
// of the pipe instead.
bool CON_PIPEROOM(int fd, size_t len) {
    const int size = fcntl(fd, F_GETPIPE_SZ);
    if (size < 0) return false;
    int unread = 0;
    if (ioctl(fd, FIONREAD, &unread) != 0 || unread < 0 || unread > size) return false;
    return len <= static_cast<size_t>(size - unread);
}

// Writes all of data to fd. Returns 0, the errno of a failed write, or CON_GAVEUP when a
// termination signal has come and fd cannot take more at once (a stopped reader). A pipe
// with room for the whole write is written to at once; anything else is polled first, and
// so is a pipe whose write did not go through.
int CON_SEND(int fd, const char* data, size_t len) {
    bool pollFirst = false;
    while (len > 0) {
        if (pollFirst || !CON_PIPEROOM(fd, len)) {
            pollfd wait[2] = {{fd, POLLOUT, 0}, {SYS_STOPFD, POLLIN, 0}};
            const nfds_t count = SYS_STOPFD >= 0 ? 2 : 1;
            if (poll(wait, count, -1) < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (wait[0].revents == 0) {
                // Only the termination signal is ready.
                if (SYS_STOPSIGNAL != 0) return CON_GAVEUP;
                continue;
            }
        }
        // Writable, or an error that the write itself names.
        ssize_t n = write(fd, data, len);
        if (n < 0) {
            if (errno != EINTR && errno != EAGAIN) return errno;
            pollFirst = true;
            continue;
        }
        pollFirst = false;
        data += n;
        len -= static_cast<size_t>(n);
    }
    return 0;
}

// A checked write to standard output.
void CON_RAW(const char* data, size_t len) {
    if (CON_CUT || len == 0) return;
    const int result = CON_SEND(1, data, len);
    if (result == CON_GAVEUP) {
        CON_CUT = true;
        return;
    }
    if (result == EIO && CON_WASTTY) {
        // The terminal hung up: nothing more can be shown, and the run ends as SIGHUP ends
        // it (the signal may not have been handled yet), with no word and status 0.
        CON_CUT = true;
        raise(SIGHUP);
        return;
    }
    if (result != 0) CON_FAIL(result);
    CON_LINEOPEN = data[len - 1] != '\n';
}

// Text after which a status line is no longer open: after one it starts on a line of its
// own.
void CON_TEXT(const char* data, size_t len) {
    if (CON_STATUSOPEN) CON_RAW("\n", 1);
    CON_STATUSOPEN = false;
    CON_RAW(data, len);
}

// Text that is not a status line: on the alternate screen it is also held for the main one.
void CON_LOGTEXT(const char* data, size_t len) {
    CON_TEXT(data, len);
    if (CON_ONALT && CON_HELD >= 0 && !CON_CUT) {
        // In memory: it fails only with memory, and the line is then missing from the
        // main screen alone.
        ssize_t ignored = write(CON_HELD, data, len);
        (void)ignored;
    }
}

// The start-up diagnostics above the status line on the alternate screen: the first few,
// then how many more there are.
void CON_SHOWEARLY() {
    if (!CON_ONALT || CON_MAINERR < 0 || CON_EARLYCOUNT == 0) return;
    const int shown = CON_EARLYCOUNT < CON_EARLYSHOWN ? CON_EARLYCOUNT : CON_EARLYSHOWN;
    for (int i = 0; i < shown; ++i) CON_RAW(CON_EARLY[i], std::strlen(CON_EARLY[i]));
    if (CON_EARLYCOUNT > shown) {
        const std::string more = "gridcaster: ... and " + std::to_string(CON_EARLYCOUNT - shown) +
                                 " more, shown on the main screen when the viewer ends\n";
        CON_RAW(more.data(), more.size());
    }
}

// Writes a sequence from a signal handler or at exit: not checked, as nothing could be done.
void CON_SIGNALWRITE(const TERM_SEQ& seq, int fd = 1) {
    size_t done = 0;
    while (done < seq.len) {
        ssize_t n = write(fd, seq.data + done, seq.len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// Back on the main screen: standard error on the terminal again, and what was held
// meanwhile written out on it. Async-signal-safe.
void CON_RESTOREERR() {
    if (CON_HELD < 0) return;
    if (CON_MAINERR >= 0) dup2(CON_MAINERR, 2);
    char buffer[512];
    lseek(CON_HELD, 0, SEEK_SET);
    for (ssize_t n; (n = read(CON_HELD, buffer, sizeof buffer)) > 0;) {
        CON_SIGNALWRITE({buffer, static_cast<size_t>(n)});
    }
    lseek(CON_HELD, 0, SEEK_SET);
    ftruncate(CON_HELD, 0);
}

// Standard error into the in-memory file while on the alternate screen, when it is the
// same terminal.
void CON_KEEPERR() {
    if (CON_MAINERR >= 0) dup2(CON_HELD, 2);
}

void CON_ONSTOP(int);

// The Ctrl-Z handler, with no SA_RESTART: a write that was blocked when the stop came
// returns, and the console polls again, for the termination signal's pipe too. SIGTSTP itself
// stays blocked while the handler runs (no SA_NODEFER), so that the one the handler raises
// waits for the unblock that stops the process.
void CON_CATCHTSTP() {
    SYS_SETACTION(SIGTSTP, CON_ONSTOP, 0);
}

// Ctrl-Z: back to the main screen before stopping; on continuing, the alternate screen
// again, cleared for the next status line.
void CON_ONSTOP(int) {
    const int saved = errno;
    if (CON_ONALT) {
        CON_SIGNALWRITE(CON_CAPS.leave);
        CON_RESTOREERR();
    }
    SYS_SETACTION(SIGTSTP, SIG_DFL, 0);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    // Stopped here until SIGCONT.
    sigprocmask(SIG_BLOCK, &tstp, nullptr);
    CON_CATCHTSTP();
    if (CON_ONALT) {
        CON_SIGNALWRITE(CON_CAPS.enter);
        CON_SIGNALWRITE(CON_CAPS.clear);
        CON_KEEPERR();
    }
    errno = saved;
}

// A program that ends through exit() elsewhere (the X library on a lost display) leaves
// the terminal on its main screen.
void CON_ATEXIT() {
    CON_RESTORESCREEN();
}

void CON_ENTERALT() {
    CON_RAW(CON_CAPS.enter.data, CON_CAPS.enter.len);
    if (CON_CUT) return;
    CON_ONALT = 1;
    std::atexit(CON_ATEXIT);
#if defined(__EMSCRIPTEN__)
    // The web has no memfd_create; its standard output, the page, is never a terminal, so
    // the run never gets here there.
    CON_HELD = -1;
#else
    CON_HELD = memfd_create("gridcaster-held", MFD_CLOEXEC);
#endif
    struct stat out {};
    struct stat err {};
    if (CON_HELD >= 0 && fstat(1, &out) == 0 && fstat(2, &err) == 0 && S_ISCHR(err.st_mode) &&
        out.st_rdev == err.st_rdev) {
        CON_MAINERR = fcntl(2, F_DUPFD_CLOEXEC, 3);
        CON_KEEPERR();
    }
    struct sigaction before {};
    if (sigaction(SIGTSTP, nullptr, &before) == 0 && before.sa_handler == SIG_DFL) {
        CON_CATCHTSTP();
    }
}

} // namespace

void CON_RESTORESCREEN() {
    if (!CON_ONALT) return;
    CON_SIGNALWRITE(CON_CAPS.leave);
    CON_RESTOREERR();
    CON_ONALT = 0;
}

void CON_CHECKOUT() {
    if (fcntl(1, F_GETFD) == -1) CON_FAIL(EBADF);
    CON_WASTTY = isatty(1) == 1;
    // A closed standard input or error would be the first descriptor a library opens (the
    // X connection, for one): what is written to standard error would then go into it.
    const struct {
        int fd;
        int flags;
    } STANDARD[] = {{0, O_RDONLY}, {2, O_WRONLY}};
    for (const auto& standard : STANDARD) {
        if (fcntl(standard.fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = open("/dev/null", standard.flags);
        if (null < 0) {
            const std::string line = "cannot open /dev/null for the closed descriptor " +
                                     std::to_string(standard.fd) + ": " + std::strerror(errno);
            CON_ERRORLN(line.c_str());
        } else if (null != standard.fd) {
            dup2(null, standard.fd);
            close(null);
        }
    }
}

void CON_WRITE(const char* text) {
    CON_LOGTEXT(text, std::strlen(text));
}

void CON_ENDLINE() {
    CON_LOGTEXT("\n", 1);
}

void CON_WRITELN(const char* text) {
    std::string line = text;
    line += '\n';
    CON_LOGTEXT(line.data(), line.size());
}

void CON_CLEAR() {
    if (!CON_PROBED) {
        CON_CAPS = TERM_PROBE(1);
        CON_PROBED = true;
        if (CON_CAPS.enter.len > 0) CON_ENTERALT();
    }
    CON_STATUSOPEN = false;
    if (CON_CAPS.clear.len > 0) {
        CON_RAW(CON_CAPS.clear.data, CON_CAPS.clear.len);
        CON_LINEOPEN = false;
        CON_SHOWEARLY();
    } else if (CON_LINEOPEN) {
        CON_RAW("\n", 1);
    }
}

void CON_STATUS(const char* line) {
    CON_TEXT(line, std::strlen(line));
    CON_STATUSOPEN = true;
    std::strncpy(CON_LAST, line, sizeof CON_LAST - 1);
}

void CON_FINISH() {
    if (!CON_ONALT) return;
    CON_RAW(CON_CAPS.leave.data, CON_CAPS.leave.len);
    CON_ONALT = 0;
    CON_RESTOREERR();
    CON_RAW(CON_LAST, std::strlen(CON_LAST));
}

void CON_ERRORLN(const char* text) {
    std::string line = "gridcaster: ";
    line += text;
    line += '\n';
    if (!CON_PROBED) {
        // Before the first clear: a start-up diagnostic, kept for the alternate screen. A
        // longer line is cut there; it stands whole on the main screen.
        if (CON_EARLYCOUNT < CON_EARLYSHOWN) {
            char* kept = CON_EARLY[CON_EARLYCOUNT];
            const size_t room = sizeof CON_EARLY[0];
            std::snprintf(kept, room, "%s", line.c_str());
            if (line.size() >= room) std::strcpy(kept + room - 5, "...\n");
        }
        ++CON_EARLYCOUNT;
    }
    // A stderr that cannot take the line loses it; the run goes on.
    CON_SEND(2, line.data(), line.size());
}
