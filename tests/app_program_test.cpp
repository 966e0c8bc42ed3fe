// Tests of the viewer's binary without a display: the console it writes to a log, to a pipe
// of one buffer and to a terminal (one that hangs up too), its exit statuses after failed
// writes and failed start-up, signals, pacing.
#include "app/signals.h"
#include "tests/child.h"
#include "tests/harness.h"
#include "tests/textures_bmp.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <regex>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// One status line: frame time, a space, the rate with three decimals.
const char* const PROG_STATUS = GC_STATUS_LINE;

// What a run of the binary wrote and how it ended.
struct PROG_RUN {
    bool running;    // the status lines asked for came
    std::string out; // standard output
    std::string err; // standard error
    std::string status;
};

// A scratch working directory with an empty sprites/ (so that the viewer loads no texture
// and does not look in its own data folder either), removed at the end of the test.
// A run of the binary on a pseudo-terminal: the program, the terminal's master side, all
// the terminal received so far, and whether the status lines asked for came.
struct PTY_SESSION {
    pid_t pid;
    int master;
    std::string text;
    bool running;
};

class Program : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        dir = TEST_TEMPDIR("shell");
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(mkdir((dir + "/sprites").c_str(), 0755), 0);
    }
    void TearDown() override {
        rmdir((dir + "/sprites").c_str());
        rmdir(dir.c_str());
    }

    // The child side of a start: working directory, video driver, default SIGPIPE (so that
    // only the program's own handling counts), then the binary.
    [[noreturn]] void EXEC(const char* driver) const {
        if (chdir(dir.c_str()) != 0) _exit(126);
        if (driver != nullptr) {
            setenv("SDL_VIDEODRIVER", driver, 1);
        } else {
            unsetenv("SDL_VIDEODRIVER");
        }
        std::signal(SIGPIPE, SIG_DFL);
        execl(GC_BINARY, GC_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }

    // A run with standard output and error on pipes until lines status lines have come,
    // then SIGTERM (with lines 0, until it ends by itself): what it wrote and how it ended.
    // display: unset leaves the test's own display; given, it hides every Wayland display
    // (WAYLAND_DISPLAY and XDG_RUNTIME_DIR unset) and, "" hides the X display too, anything
    // else goes into DISPLAY.
    // pipeSize, if not 0, is made the size of the standard output's pipe.
    PROG_RUN RUN_PIPED(const char* driver, int lines,
                       const std::optional<std::string>& display = std::nullopt,
                       int pipeSize = 0) const;

    // A start on a pseudo-terminal with TERM as given (nullptr: unset), standard output and
    // error both on it, read until a few status lines have come. before(), if given, runs in
    // the child just before the binary starts.
    PTY_SESSION PTY_START(const char* term, const std::function<void()>& before = {}) const;

    // A run as PTY_START makes, then SIGTERM. during(pid, master, text), if given, runs in
    // between. Returns all the terminal received.
    std::string PTY_RUN(const char* term,
                        const std::function<void(pid_t, int, std::string&)>& during = {},
                        const std::function<void()>& before = {}) const;

    // Starts the binary on a new pseudo-terminal with TERM=xterm-256color, as the
    // terminal's own session (forkpty), or in a session that has no controlling terminal;
    // its standard output or error goes to elsewhere instead, if that is not -1. Returns
    // the child; master is the terminal's other side.
    pid_t PTY_SPAWN(int& master, bool controlling, int outElsewhere, int errElsewhere) const;
};

// Reads the rest of a program's output after a quit request; kills the program if its
// output does not end within the patience.
bool ENDS(pid_t pid, int fd, std::string& text) {
    if (CHILD_READALL(fd, text)) return true;
    kill(pid, SIGKILL);
    return false;
}

// The status lines in text, in order.
std::vector<std::string> STATUS_LINES(const std::string& text) {
    std::vector<std::string> lines;
    const std::regex line(PROG_STATUS);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
         it != std::sregex_iterator(); ++it) {
        lines.push_back(it->str());
    }
    return lines;
}

bool HAS_STATUS_LINES(const std::string& text, int count) {
    return STATUS_LINES(text).size() >= static_cast<size_t>(count);
}

PROG_RUN Program::RUN_PIPED(const char* driver, int lines,
                            const std::optional<std::string>& display, int pipeSize) const {
    int out = CHILD_PIPE, err = CHILD_PIPE;
    const auto body = [&]() -> int {
        if (pipeSize != 0 && fcntl(1, F_SETPIPE_SZ, pipeSize) != pipeSize) _exit(124);
        if (display) {
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("XDG_RUNTIME_DIR");
        }
        if (display && display->empty()) {
            unsetenv("DISPLAY");
        } else if (display) {
            setenv("DISPLAY", display->c_str(), 1);
        }
        EXEC(driver);
    };
    const pid_t pid = CHILD_START(body, out, err);
    PROG_RUN run{true, {}, {}, {}};
    if (lines > 0) {
        run.running = CHILD_READ(
            out, run.out, [lines](const std::string& t) { return HAS_STATUS_LINES(t, lines); });
        // SDL turns SIGTERM into a quit request, as if the window had been closed.
        kill(pid, SIGTERM);
    }
    EXPECT_TRUE(ENDS(pid, out, run.out));
    EXPECT_TRUE(CHILD_READALL(err, run.err));
    close(out);
    close(err);
    run.status = CHILD_DESCRIBE(CHILD_WAIT(pid));
    return run;
}

pid_t Program::PTY_SPAWN(int& master, bool controlling, int outElsewhere, int errElsewhere) const {
    int slave = -1;
    pid_t pid = -1;
    if (controlling) {
        pid = forkpty(&master, nullptr, nullptr, nullptr);
    } else if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
        pid = fork();
    }
    if (pid < 0) throw std::runtime_error("forkpty or openpty failed");
    if (pid == 0) {
        if (!controlling) {
            // A session of its own that the terminal is not the controlling terminal of, so
            // that its hangup sends no SIGHUP: the failed write alone tells of it.
            close(master);
            if (setsid() < 0 || dup2(slave, 1) != 1 || dup2(slave, 2) != 2) _exit(125);
            close(slave);
        }
        if ((outElsewhere >= 0 && dup2(outElsewhere, 1) != 1) ||
            (errElsewhere >= 0 && dup2(errElsewhere, 2) != 2)) {
            _exit(125);
        }
        setenv("TERM", "xterm-256color", 1);
        EXEC("dummy");
    }
    if (slave >= 0) close(slave);
    return pid;
}

PTY_SESSION Program::PTY_START(const char* term, const std::function<void()>& before) const {
    PTY_SESSION run{-1, -1, {}, false};
    run.pid = forkpty(&run.master, nullptr, nullptr, nullptr);
    if (run.pid < 0) throw std::runtime_error("forkpty failed");
    if (run.pid == 0) {
        if (term != nullptr) {
            setenv("TERM", term, 1);
        } else {
            unsetenv("TERM");
        }
        if (before) before();
        EXEC("dummy");
    }
    run.running = CHILD_READ(run.master, run.text,
                             [](const std::string& t) { return HAS_STATUS_LINES(t, 3); });
    return run;
}

std::string Program::PTY_RUN(const char* term,
                             const std::function<void(pid_t, int, std::string&)>& during,
                             const std::function<void()>& before) const {
    PTY_SESSION run = PTY_START(term, before);
    if (run.running && during) during(run.pid, run.master, run.text);
    kill(run.pid, SIGTERM);
    EXPECT_TRUE(ENDS(run.pid, run.master, run.text));
    close(run.master);
    EXPECT_EQ(CHILD_DESCRIBE(CHILD_WAIT(run.pid)), "exit 0") << run.text;
    EXPECT_TRUE(run.running) << "no status lines came: " << run.text;
    return run.text;
}

// Every status line of a log carries the rate that belongs to its frame time, and the
// frame time includes the 30 ms pause.
void EXPECT_CONSISTENT_STATUS(const std::string& text) {
    for (const std::string& line : STATUS_LINES(text)) {
        const unsigned dt = static_cast<unsigned>(std::stoul(line));
        char expected[32];
        std::snprintf(expected, sizeof expected, "%.3f",
                      static_cast<double>(static_cast<float>(30.0 / dt * 33.0)));
        EXPECT_GE(dt, 30u);
        EXPECT_EQ(line.substr(line.find(' ') + 1), expected) << "frame of " << dt << " ms";
    }
}

// A log without texture lines: status lines one a line, the quit line on a line of its own,
// and the last status line with no line break after it.
const std::string PROG_LOG =
    std::string("(") + PROG_STATUS + "\n)+User-requested quit\n" + PROG_STATUS;

TEST_F(Program, ALogHoldsOneStatusLinePerLineAndAQuitEndsItCleanly) {
    const PROG_RUN run = RUN_PIPED("dummy", 3);
    const std::string& text = run.out;
    const std::string& errors = run.err;
    ASSERT_TRUE(run.running) << "no status lines came: " << text;

    EXPECT_EQ(run.status, "exit 0") << errors;
    // With no texture files there are no texture lines: the log starts with a status line, holds
    // no empty line, the quit line starts a line of its own, and the last frame still shows
    // (with no line break after it).
    EXPECT_TRUE(std::regex_match(text, std::regex(PROG_LOG))) << text;
    EXPECT_CONSISTENT_STATUS(text);
    EXPECT_NE(errors.find("no window is shown"), std::string::npos) << errors;
    EXPECT_NE(errors.find("dummy"), std::string::npos) << errors;
}

// Control sequences of the terminals the tests name in TERM, as regular expressions.
const std::string XTERM_ENTER = "\x1b\\[\\?1049h\x1b\\[22;0;0t";
const std::string XTERM_LEAVE = "\x1b\\[\\?1049l\x1b\\[23;0;0t";
const std::string XTERM_CLEAR = "\x1b\\[H\x1b\\[2J";
const std::string LINUX_CLEAR = "\x1b\\[H\x1b\\[J";
// The two start-up diagnostics of a run under the dummy driver with an empty sprites/; the
// terminal turns each line break into CR LF.
const std::string PROG_DIAGNOSTICS = "gridcaster: no window is shown[^\n]*\r\n"
                                     "gridcaster: no wall textures found[^\n]*\r\n";

// The terminal turns each line break into CR LF. The diagnostics stay on the main screen;
// the frames run on the alternate screen, where the terminal has one, each with the
// diagnostics above its status line; back on the main screen the quit line follows the
// diagnostics, as in a log, then the last status line.
TEST_F(Program, OnATerminalTheFramesRunOnTheAlternateScreenAndTheMainScreenEndsAsALog) {
    const std::string s = PROG_STATUS;
    const std::string xframe = XTERM_CLEAR + PROG_DIAGNOSTICS + s;
    const std::string lframe = LINUX_CLEAR + s;
    const std::string quit = "\r\nUser-requested quit\r\n";
    const std::string lines = "(" + s + "\r\n)+User-requested quit\r\n" + s;
    struct {
        const char* term;
        std::string expected;
    } const CASES[] = {
        {"xterm-256color", PROG_DIAGNOSTICS + XTERM_ENTER + "(" + xframe + ")+" + quit + xframe +
                               XTERM_LEAVE + "User-requested quit\r\n" + s},
        // Cleared in place: nothing is written again.
        {"linux", PROG_DIAGNOSTICS + "(" + lframe + ")+" + quit + lframe},
        // The same clear, where terminfo asks for a delay after it: no padding (NUL bytes).
        {"vt100", PROG_DIAGNOSTICS + "(" + lframe + ")+" + quit + lframe},
        // No escape sequence at all: each status line on a line of its own, as in a log.
        {"dumb", PROG_DIAGNOSTICS + lines},
        {nullptr, PROG_DIAGNOSTICS + lines},
        {"no-such-terminal", PROG_DIAGNOSTICS + lines},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.term != nullptr ? c.term : "TERM unset");
        std::string text = PTY_RUN(c.term);
        EXPECT_TRUE(std::regex_match(text, std::regex(c.expected))) << text;
    }
}

// Many start-up diagnostics (every texture undecodable): the first five stand above the
// status line on the alternate screen, then a count of the rest.
TEST_F(Program, OnTheAlternateScreenAtMostFiveDiagnosticsShowThenACount) {
    // The scratch folder's sprites/ is empty until now.
    const std::string sprites = dir + "/sprites";
    std::vector<std::string> files;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        files.push_back(sprites + "/w" + letter + ".bmp");
        const int fd = open(files.back().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    const std::string text = PTY_RUN("xterm-256color");
    for (const std::string& file : files) unlink(file.c_str());
    const std::string s = PROG_STATUS;
    const std::string line = "gridcaster: [^\n]*\r\n";
    const std::string shown = "gridcaster: no window is shown[^\n]*\r\n"
                              "(gridcaster: cannot decode [^\n]*w[A-D]\\.bmp[^\n]*\r\n){4}"
                              "gridcaster: \\.\\.\\. and 22 more, shown on the main screen "
                              "when the viewer ends\r\n";
    const std::string frame = XTERM_CLEAR + shown + s;
    EXPECT_TRUE(std::regex_match(text, std::regex("(" + line + "){27}" + XTERM_ENTER + "(" + frame +
                                                  ")+\r\nUser-requested quit\r\n" + frame +
                                                  XTERM_LEAVE + "User-requested quit\r\n" + s)))
        << text;
}

// A quit signal while a texture is being decoded ends the loading there, inside the file: the
// texture loaded before it is reported, the one being decoded and those after it are not,
// nothing is said of them, and the run ends after one frame, back on the main screen. Each
// file is the longest run-length encoding of a 4096 x 4096 image (every pixel skipped by a
// move of one), which takes SDL a good part of a second to decode.
TEST_F(Program, AQuitSignalDuringTheLoadingEndsItInsideAFile) {
    const std::string sprites = dir + "/sprites";
    std::vector<uint8_t> slow = BMP_FILE(
        {.W = 4096, .H = 4096, .BITS = 8, .HEADERONLY = true, .COLOURS = 16, .COMPRESSION = 1});
    for (int row = 0; row < 4096; ++row) {
        for (int x = 0; x < 4096; ++x) slow.insert(slow.end(), {0, 2, 1, 0});
        slow.insert(slow.end(), {0, 0});
    }
    slow.insert(slow.end(), {0, 1});
    const std::string file = dir + "/slow.bmp";
    ASSERT_TRUE(BMP_SAVE(file.c_str(), slow));
    std::vector<std::string> links;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        links.push_back(sprites + "/w" + letter + ".bmp");
        ASSERT_EQ(symlink(file.c_str(), links.back().c_str()), 0);
    }
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        EXEC("dummy");
    }
    std::string text;
    const bool first = CHILD_READ(master, text, [](const std::string& t) {
        return t.find("sprites/wA.bmp 4096 div 1=4096\r\n") != std::string::npos;
    });
    kill(pid, SIGTERM);
    EXPECT_TRUE(ENDS(pid, master, text));
    close(master);
    for (const std::string& link : links) unlink(link.c_str());
    unlink(file.c_str());
    EXPECT_EQ(CHILD_DESCRIBE(CHILD_WAIT(pid)), "exit 0") << text;
    ASSERT_TRUE(first) << text;
    EXPECT_EQ(text.find("wB.bmp"), std::string::npos) << text;
    EXPECT_TRUE(std::regex_match(
        text, std::regex("[^]*sprites/wA\\.bmp 4096 div 1=4096\r\nUser-requested quit\r\n" +
                         XTERM_ENTER + "[^]*" + XTERM_LEAVE + PROG_STATUS)))
        << text;
}

// `gridcaster > log` on a terminal: the terminal is looked up on standard output, so a log
// holds no control sequence, and the diagnostics on the terminal stand as they were written.
TEST_F(Program, ALogRedirectedFromATerminalHoldsNoEscapeByte) {
    int log[2];
    ASSERT_EQ(pipe2(log, O_CLOEXEC), 0);
    int master = -1;
    const pid_t pid = PTY_SPAWN(master, true, log[1], -1);
    close(log[1]);
    std::string text;
    const bool running =
        CHILD_READ(log[0], text, [](const std::string& t) { return HAS_STATUS_LINES(t, 3); });
    kill(pid, SIGTERM);
    EXPECT_TRUE(ENDS(pid, log[0], text));
    std::string terminal;
    EXPECT_TRUE(CHILD_READALL(master, terminal));
    close(log[0]);
    close(master);
    EXPECT_EQ(CHILD_DESCRIBE(CHILD_WAIT(pid)), "exit 0");
    EXPECT_TRUE(running) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    EXPECT_TRUE(std::regex_match(text, std::regex(PROG_LOG))) << text;
    EXPECT_TRUE(std::regex_match(terminal, std::regex(PROG_DIAGNOSTICS))) << terminal;
}

// Each Ctrl-Z leaves the alternate screen before the stop, however many came before.
TEST_F(Program, EveryCtrlZLeavesTheAlternateScreenAndContinuingReentersIt) {
    std::string text = PTY_RUN("xterm-256color", [](pid_t pid, int master, std::string& text) {
        for (int stop = 1; stop <= 2; ++stop) {
            SCOPED_TRACE("Ctrl-Z number " + std::to_string(stop));
            kill(pid, SIGTSTP);
            EXPECT_TRUE(CHILD_READ(master, text, [stop](const std::string& t) {
                size_t leaves = 0;
                for (size_t at = t.find("\x1b[?1049l"); at != std::string::npos;
                     at = t.find("\x1b[?1049l", at + 1)) {
                    ++leaves;
                }
                return leaves >= static_cast<size_t>(stop);
            }));
            kill(pid, SIGCONT);
            const size_t at = text.size();
            EXPECT_TRUE(CHILD_READ(master, text, [at](const std::string& t) {
                return HAS_STATUS_LINES(t.substr(at), 2);
            }));
        }
    });
    // Back on the alternate screen, it is cleared at once, before the next frame's clear.
    const std::string s = PROG_STATUS;
    const std::string frames = "(" + XTERM_CLEAR + PROG_DIAGNOSTICS + s + ")+";
    const std::string stopped = XTERM_LEAVE + XTERM_ENTER + XTERM_CLEAR + frames;
    EXPECT_TRUE(std::regex_match(
        text, std::regex(PROG_DIAGNOSTICS + XTERM_ENTER + frames + stopped + stopped +
                         "\r\nUser-requested quit\r\n" + XTERM_CLEAR + PROG_DIAGNOSTICS + s +
                         XTERM_LEAVE + "User-requested quit\r\n" + s)))
        << text;
}

// A terminal that goes away (its window closed) ends the run as SIGHUP does: status 0 and
// no word, also where the failed write (EIO) comes before any SIGHUP, or without one.
TEST_F(Program, ATerminalThatHangsUpEndsTheRunWithStatusZero) {
    for (const bool controlling : {true, false}) {
        SCOPED_TRACE(controlling ? "the controlling terminal" : "not the controlling terminal");
        int err[2];
        ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
        int master = -1;
        const pid_t pid = PTY_SPAWN(master, controlling, -1, err[1]);
        close(err[1]);
        std::string text;
        EXPECT_TRUE(CHILD_READ(master, text, [](const std::string& t) {
            return HAS_STATUS_LINES(t, 3);
        })) << text;
        close(master);
        std::string errors;
        EXPECT_TRUE(CHILD_READALL(err[0], errors));
        close(err[0]);
        EXPECT_EQ(CHILD_DESCRIBE(CHILD_WAIT(pid)), "exit 0") << errors;
        EXPECT_EQ(errors.find("cannot write"), std::string::npos) << errors;
    }
}

// Any other signal that ends the process leaves the alternate screen first, then ends the
// run as that signal does by default; so do the termination signals when SDL has been told
// to leave them alone. Core dumps are off, so none is left behind.
TEST_F(Program, ASignalThatEndsTheRunLeavesTheAlternateScreenFirst) {
    struct CASE {
        int sig;
        bool sdlHandlers; // false: SDL_NO_SIGNAL_HANDLERS=1
    };
    std::vector<CASE> cases;
    // Every signal of the viewer's own table, and both ends of the real-time range.
    for (int sig : SYS_FATALS) cases.push_back({sig, true});
    for (int sig : {SIGRTMIN, SIGRTMAX}) cases.push_back({sig, true});
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) cases.push_back({sig, false});
    // Frames until the signal came, which may fall anywhere between a clear, the start-up
    // diagnostics shown under it and its status line; the main screen after them, with
    // nothing more written.
    const std::string expected = PROG_DIAGNOSTICS + XTERM_ENTER + "(" + XTERM_CLEAR +
                                 "(gridcaster: [^\n]*\r\n)*(" + PROG_STATUS + ")?)+" + XTERM_LEAVE;
    for (const CASE& c : cases) {
        SCOPED_TRACE(sigabbrev_np(c.sig));
        if (CHILD_HANDLED(c.sig)) {
            std::printf("SIG%s: left to the sanitizer's own handler\n", sigabbrev_np(c.sig));
            continue;
        }
        // Default and unblocked in the binary whatever the test inherited (a background job
        // starts with SIGQUIT ignored).
        PTY_SESSION run = PTY_START("xterm-256color", [c] {
            CHILD_NOCORE();
            if (!c.sdlHandlers) setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
            std::signal(c.sig, SIG_DFL);
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, c.sig);
            sigprocmask(SIG_UNBLOCK, &set, nullptr);
        });
        EXPECT_TRUE(run.running) << "no status lines came: " << run.text;
        kill(run.pid, c.sig);
        EXPECT_TRUE(ENDS(run.pid, run.master, run.text));
        close(run.master);
        EXPECT_EQ(CHILD_DESCRIBE(CHILD_WAIT(run.pid)), "signal " + std::to_string(c.sig));
        EXPECT_TRUE(std::regex_match(run.text, std::regex(expected))) << run.text;
    }
}

// A signal ignored at start (SIGQUIT in a script's background job) is not caught: the run
// goes on.
TEST_F(Program, AFatalSignalIgnoredAtStartStaysIgnored) {
    const std::string text = PTY_RUN(
        "xterm-256color",
        [](pid_t pid, int master, std::string& text) {
            kill(pid, SIGUSR1);
            const size_t at = text.size();
            EXPECT_TRUE(CHILD_READ(master, text, [at](const std::string& t) {
                return HAS_STATUS_LINES(t.substr(at), 3);
            }));
        },
        [] { std::signal(SIGUSR1, SIG_IGN); });
    EXPECT_TRUE(std::regex_search(
        text, std::regex(XTERM_LEAVE + "User-requested quit\r\n" + PROG_STATUS + "$")))
        << text;
}

TEST_F(Program, AFailedConsoleWriteEndsTheRunWithTheErrorNumber) {
    // The line on stderr names the failure; a reader that went away is no failure worth one.
    struct {
        const char* name;
        int status;
        const char* line;
    } const CASES[] = {
        {"/dev/full", ENOSPC,
         "gridcaster: cannot write to standard output: No space left on device\n"},
        {"closed before start", EBADF,
         "gridcaster: cannot write to standard output: Bad file descriptor\n"},
        {"pipe whose reader is closed", EPIPE, nullptr},
    };
    for (const auto& c : CASES) {
        int fd = -1;
        if (c.status == ENOSPC) fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (c.status == EPIPE) {
            int pipefd[2];
            ASSERT_EQ(pipe2(pipefd, O_CLOEXEC), 0);
            close(pipefd[0]);
            fd = pipefd[1];
        }
        ASSERT_TRUE(fd >= 0 || c.status == EBADF) << c.name;
        // Closed: SDL opens descriptors of its own, and the first would take this one.
        const CHILD_RESULT run =
            CHILD_RUN([this]() -> int { EXEC("dummy"); }, fd >= 0 ? fd : CHILD_CLOSED, CHILD_PIPE);
        if (fd >= 0) close(fd);
        const std::string& errors = run.err;
        EXPECT_EQ(CHILD_DESCRIBE(run.status), "exit " + std::to_string(c.status)) << c.name;
        const bool named = errors.find("cannot write to standard output") != std::string::npos;
        if (c.line != nullptr) {
            EXPECT_NE(errors.find(c.line), std::string::npos) << c.name << ": " << errors;
        } else {
            EXPECT_FALSE(named) << c.name << ": " << errors;
        }
    }
}

// A reader that has stopped reading (`gridcaster | less`, scrolled back) blocks the status
// line's write; SIGTERM still ends the run as a window close does.
TEST_F(Program, SIGTERMEndsARunBlockedOnAFullPipe) {
    // Filled before the start, so that the first status line already blocks.
    int outPipe[2];
    ASSERT_TRUE(CHILD_FULLPIPE(outPipe));
    int err = CHILD_PIPE;
    const pid_t pid = CHILD_START([this]() -> int { EXEC("dummy"); }, outPipe[1], err);
    close(outPipe[1]);
    // The last start-up line: the frame loop is about to write its first status line.
    std::string errors;
    EXPECT_TRUE(CHILD_READ(err, errors, [](const std::string& t) {
        return t.find("no wall textures found") != std::string::npos;
    }));
    usleep(200000);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the run ended while blocked";
    kill(pid, SIGTERM);
    EXPECT_EQ(CHILD_DESCRIBE(CHILD_WAIT(pid)), "exit 0") << errors;
    close(err);
    close(outPipe[0]);
}

// A pipe of one buffer (4,096 bytes) whose reader keeps up: at SIGTERM nothing waits for
// the pipe, so the quit line and the last status line still come.
TEST_F(Program, AOneBufferPipeKeepsTheLastLinesAtSIGTERM) {
    for (int attempt = 1; attempt <= 6; ++attempt) {
        SCOPED_TRACE("run " + std::to_string(attempt));
        const PROG_RUN run = RUN_PIPED("dummy", 3, std::nullopt, 4096);
        EXPECT_EQ(run.status, "exit 0") << run.err;
        EXPECT_TRUE(std::regex_match(run.out, std::regex(PROG_LOG))) << run.out;
    }
}

TEST_F(Program, AFewHundredRealTimeFramesNeverTakeLessThanTheirPause) {
    const PROG_RUN run = RUN_PIPED("dummy", 300);
    EXPECT_EQ(run.status, "exit 0");
    ASSERT_TRUE(run.running) << "300 frames did not come";
    unsigned smallest = ~0u;
    for (const std::string& line : STATUS_LINES(run.out)) {
        smallest = std::min(smallest, static_cast<unsigned>(std::stoul(line)));
    }
    EXPECT_GE(smallest, 30u);
}

// Start-up problems are reported on stderr. A video driver that does not exist stops the
// program before any frame.
TEST_F(Program, StartUpFailureNamesTheStepAndWritesNoStatusLine) {
    const PROG_RUN run = RUN_PIPED("nosuchdriver", 0);
    EXPECT_EQ(run.status, "exit 1");
    EXPECT_EQ(run.out, "");
    // One line, naming the step and carrying SDL's own message (which names the driver).
    EXPECT_TRUE(std::regex_match(
        run.err, std::regex("gridcaster: SDL_Init failed: [^\n]*nosuchdriver[^\n]*\n")))
        << run.err;
}

// GRIDCASTER_SIMD caps the vector level: a level's name runs (the portable one on any
// processor, a level above the processor's as its best), anything else stops the start
// with one line that names the values it takes.
TEST_F(Program, GridcasterSimdTakesALevelAndRefusesAnythingElse) {
    struct {
        const char* value;
        bool runs;
    } const CASES[] = {{"portable", true}, {"avx512", true}, {"avx-512", false}, {"AVX2", false}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.value);
        setenv("GRIDCASTER_SIMD", c.value, 1);
        const PROG_RUN run = RUN_PIPED("dummy", c.runs ? 1 : 0);
        unsetenv("GRIDCASTER_SIMD");
        if (c.runs) {
            EXPECT_EQ(run.status, "exit 0") << run.err;
            EXPECT_TRUE(run.running) << run.out;
        } else {
            EXPECT_EQ(run.status, "exit 1");
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, std::string("gridcaster: GRIDCASTER_SIMD=") + c.value +
                                   " is no vector level: set it to portable, avx2 or avx512, "
                                   "or unset it for the processor's best\n");
        }
    }
}

// A display number with no X server behind it.
std::string PROG_DEADDISPLAY() {
    for (int n = 90;; ++n) {
        if (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) != 0) {
            return ":" + std::to_string(n);
        }
    }
}

// Without a display SDL falls back to a driver that shows nothing: the run ends at once with
// status 1, and its one line on stderr says what to do (no display library that was only
// probed adds one). An empty SDL_VIDEODRIVER chooses nothing; a driver chosen on purpose
// runs on, and is named.
TEST_F(Program, WithoutADisplayTheRunEndsAndSaysWhatToDo) {
    const std::string dead = PROG_DEADDISPLAY();
    const std::string advice = "gridcaster: no display could be reached: set DISPLAY to a "
                               "running X server, or SDL_VIDEODRIVER=dummy to run without a "
                               "window\n";
    struct {
        const char* name;
        std::string display; // "": none at all
        const char* driver;
        std::string err; // all of stderr; "" for a run that goes on
    } const CASES[] = {
        {"DISPLAY unset", "", nullptr, advice},
        {"DISPLAY naming no server", dead, nullptr, advice},
        {"SDL_VIDEODRIVER empty", "", "", advice},
        // Named by the user, Wayland is no probe: its library's own line says what is wrong.
        {"wayland chosen", "", "wayland",
         "error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n"
         "gridcaster: SDL_Init failed: wayland not available\n"},
        {"offscreen chosen", "", "offscreen", ""},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        const bool runs = c.err.empty();
        const PROG_RUN run = RUN_PIPED(c.driver, runs ? 1 : 0, c.display);
        if (!runs) {
            EXPECT_EQ(run.status, "exit 1") << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, c.err);
        } else {
            EXPECT_EQ(run.status, "exit 0") << run.err;
            EXPECT_TRUE(run.running) << run.out;
            EXPECT_NE(run.err.find(
                          "gridcaster: no window is shown: the video driver in use is offscreen\n"),
                      std::string::npos)
                << run.err;
        }
    }
}

} // namespace
