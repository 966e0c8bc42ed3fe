// Tests of the viewer's binary without a display: the console it writes to a log and to a
// terminal, its exit statuses after failed writes and failed start-up, signals, pacing.
#include "tests/child.h"
#include "tests/harness.h"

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

// A scratch working directory without sprites/, removed at the end of the test.
class Program : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        dir = TEST_TEMPDIR("shell");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { rmdir(dir.c_str()); }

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
    PROG_RUN RUN_PIPED(const char* driver, int lines,
                       const std::optional<std::string>& display = std::nullopt) const;

    // A run on a pseudo-terminal with TERM as given (nullptr: unset), standard output and
    // error both on it, until a few status lines have come, then SIGTERM. during(pid,
    // master, text), if given, runs in between. Returns all the terminal received.
    std::string PTY_RUN(const char* term,
                        const std::function<void(pid_t, int, std::string&)>& during = {}) const;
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
                            const std::optional<std::string>& display) const {
    int out = CHILD_PIPE, err = CHILD_PIPE;
    const auto body = [&]() -> int {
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

std::string Program::PTY_RUN(const char* term,
                             const std::function<void(pid_t, int, std::string&)>& during) const {
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        if (term != nullptr) {
            setenv("TERM", term, 1);
        } else {
            unsetenv("TERM");
        }
        EXEC("dummy");
    }
    std::string text;
    bool running =
        CHILD_READ(master, text, [](const std::string& t) { return HAS_STATUS_LINES(t, 3); });
    if (running && during) during(pid, master, text);
    kill(pid, SIGTERM);
    EXPECT_TRUE(ENDS(pid, master, text));
    close(master);
    EXPECT_EQ(CHILD_DESCRIBE(CHILD_WAIT(pid)), "exit 0") << text;
    EXPECT_TRUE(running) << "no status lines came: " << text;
    return text;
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

TEST_F(Program, ALogHoldsOneStatusLinePerLineAndAQuitEndsItCleanly) {
    const PROG_RUN run = RUN_PIPED("dummy", 3);
    const std::string& text = run.out;
    const std::string& errors = run.err;
    ASSERT_TRUE(run.running) << "no status lines came: " << text;

    EXPECT_EQ(run.status, "exit 0") << errors;
    // Without sprites/ there are no texture lines: the log starts with a status line, holds
    // no empty line, the quit line starts a line of its own, and the last frame still shows
    // (with no line break after it).
    std::string status_line = PROG_STATUS;
    EXPECT_TRUE(std::regex_match(
        text, std::regex("(" + status_line + "\n)+User-requested quit\n" + status_line)))
        << text;
    EXPECT_CONSISTENT_STATUS(text);
    EXPECT_NE(errors.find("no window is shown"), std::string::npos) << errors;
    EXPECT_NE(errors.find("dummy"), std::string::npos) << errors;
}

// Control sequences of the terminals the tests name in TERM, as regular expressions.
const std::string XTERM_ENTER = "\x1b\\[\\?1049h\x1b\\[22;0;0t";
const std::string XTERM_LEAVE = "\x1b\\[\\?1049l\x1b\\[23;0;0t";
const std::string XTERM_CLEAR = "\x1b\\[H\x1b\\[2J";
const std::string LINUX_CLEAR = "\x1b\\[H\x1b\\[J";
// The two start-up diagnostics of a run under the dummy driver without sprites/; the
// terminal turns each line break into CR LF.
const std::string PROG_DIAGNOSTICS = "gridcaster: no window is shown[^\n]*\r\n"
                                     "gridcaster: no wall textures found[^\n]*\r\n";

// The terminal turns each line break into CR LF. The diagnostics stay on the main screen;
// the frames run on the alternate screen, where the terminal has one; the last status line
// is written again on the main screen.
TEST_F(Program, OnATerminalTheFramesRunOnTheAlternateScreenAndTheLastStatusLineStays) {
    const std::string s = PROG_STATUS;
    const std::string xframe = XTERM_CLEAR + s;
    const std::string lframe = LINUX_CLEAR + s;
    const std::string quit = "\r\nUser-requested quit\r\n";
    const std::string lines = "(" + s + "\r\n)+User-requested quit\r\n" + s;
    struct {
        const char* term;
        std::string expected;
    } const CASES[] = {
        {"xterm-256color",
         PROG_DIAGNOSTICS + XTERM_ENTER + "(" + xframe + ")+" + quit + xframe + XTERM_LEAVE + s},
        {"linux", PROG_DIAGNOSTICS + "(" + lframe + ")+" + quit + lframe},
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

TEST_F(Program, CtrlZLeavesTheAlternateScreenAndContinuingReentersIt) {
    std::string text = PTY_RUN("xterm-256color", [](pid_t pid, int master, std::string& text) {
        kill(pid, SIGTSTP);
        EXPECT_TRUE(CHILD_READ(master, text, [](const std::string& t) {
            return t.find("\x1b[?1049l") != std::string::npos;
        }));
        kill(pid, SIGCONT);
        const size_t at = text.size();
        EXPECT_TRUE(CHILD_READ(master, text, [at](const std::string& t) {
            return HAS_STATUS_LINES(t.substr(at), 2);
        }));
    });
    // Back on the alternate screen, it is cleared at once, before the next frame's clear.
    const std::string s = PROG_STATUS;
    const std::string frames = "(" + XTERM_CLEAR + s + ")+";
    EXPECT_TRUE(std::regex_match(text, std::regex(PROG_DIAGNOSTICS + XTERM_ENTER + frames +
                                                  XTERM_LEAVE + XTERM_ENTER + XTERM_CLEAR + frames +
                                                  "\r\nUser-requested quit\r\n" + XTERM_CLEAR + s +
                                                  XTERM_LEAVE + s)))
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
