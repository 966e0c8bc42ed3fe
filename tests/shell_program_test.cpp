// Tests of the viewer's binary without a display: the console it writes to a log and to a
// terminal, its exit statuses after failed writes and failed start-up, and its warnings.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <regex>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Long enough for a loaded machine and a sanitizer build; a healthy run needs a fraction.
constexpr int PROG_PATIENCE_MS = 60000;

// One status line: frame time, a space, the rate with three decimals.
const char* const PROG_STATUS = "[0-9]+ [0-9]+\\.[0-9]{3}";

std::string PROG_DESCRIBE(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

// A scratch working directory without sprites/, removed at the end of the test.
class Program : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/gridcaster-shell-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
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

    // Starts the binary with its standard output and error on pipes, whose reading ends
    // come back in out and err. noDisplay also hides any X or Wayland display from it.
    pid_t START_PIPED(const char* driver, int& out, int& err, bool noDisplay = false) const {
        int outPipe[2], errPipe[2];
        if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe2 failed");
        }
        pid_t pid = fork();
        if (pid < 0) throw std::runtime_error("fork failed");
        if (pid == 0) {
            dup2(outPipe[1], 1);
            dup2(errPipe[1], 2);
            if (noDisplay) {
                unsetenv("DISPLAY");
                unsetenv("WAYLAND_DISPLAY");
            }
            EXEC(driver);
        }
        close(outPipe[1]);
        close(errPipe[1]);
        out = outPipe[0];
        err = errPipe[0];
        return pid;
    }
};

// Appends what fd delivers until done(text) holds or the fd ends; false if neither came
// within the patience (a program that never ends keeps its output coming).
bool READ_UNTIL(int fd, std::string& text, const std::function<bool(const std::string&)>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PROG_PATIENCE_MS);
    char buffer[4096];
    while (!done(text)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // A pty master reports EIO once the other side is closed.
        if (n <= 0) return true;
        text.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

bool READ_TO_END(int fd, std::string& text) {
    return READ_UNTIL(fd, text, [](const std::string&) { return false; });
}

// Reads the rest of a program's output after a quit request; kills the program if its
// output does not end within the patience.
bool ENDS(pid_t pid, int fd, std::string& text) {
    if (READ_TO_END(fd, text)) return true;
    kill(pid, SIGKILL);
    return false;
}

// Waits for the child; kills it if it does not end within the patience.
int WAIT_FOR(pid_t pid) {
    for (int waited = 0; waited < PROG_PATIENCE_MS; waited += 10) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
        usleep(10000);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

bool HAS_STATUS_LINES(const std::string& text, int count) {
    std::regex line(PROG_STATUS);
    return std::distance(std::sregex_iterator(text.begin(), text.end(), line),
                         std::sregex_iterator()) >= count;
}

// Every status line of a log carries the rate that belongs to its frame time, and the
// frame time includes the 30 ms pause.
void EXPECT_CONSISTENT_STATUS(const std::string& text) {
    std::regex line("([0-9]+) ([0-9]+\\.[0-9]{3})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
         it != std::sregex_iterator(); ++it) {
        unsigned dt = static_cast<unsigned>(std::stoul((*it)[1]));
        char expected[32];
        std::snprintf(expected, sizeof expected, "%.3f",
                      static_cast<double>(static_cast<float>(30.0 / dt * 33.0)));
        EXPECT_GE(dt, 30u);
        EXPECT_EQ((*it)[2].str(), expected) << "frame of " << dt << " ms";
    }
}

TEST_F(Program, ALogHoldsOneStatusLinePerLineAndAQuitEndsItCleanly) {
    int out = -1, err = -1;
    const pid_t pid = START_PIPED("dummy", out, err);
    std::string text;
    bool running =
        READ_UNTIL(out, text, [](const std::string& t) { return HAS_STATUS_LINES(t, 3); });
    // SDL turns SIGTERM into a quit request, as if the window had been closed.
    kill(pid, SIGTERM);
    EXPECT_TRUE(ENDS(pid, out, text));
    std::string errors;
    EXPECT_TRUE(READ_TO_END(err, errors));
    close(out);
    close(err);
    int status = WAIT_FOR(pid);
    ASSERT_TRUE(running) << "no status lines came: " << text;

    EXPECT_EQ(PROG_DESCRIBE(status), "exit 0") << errors;
    // Without sprites/ there are no texture lines: every frame starts a line of its own,
    // the quit line follows the status line it interrupts, and the last frame still shows.
    std::string status_line = PROG_STATUS;
    EXPECT_TRUE(std::regex_match(
        text, std::regex("(\n" + status_line + ")+User-requested quit\n\n" + status_line)))
        << text;
    EXPECT_CONSISTENT_STATUS(text);
    EXPECT_NE(errors.find("no window is shown"), std::string::npos) << errors;
    EXPECT_NE(errors.find("dummy"), std::string::npos) << errors;
}

TEST_F(Program, OnATerminalEachStatusLineFollowsAClearAndHome) {
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Only the console's own output on the terminal.
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        EXEC("dummy");
    }
    std::string text;
    bool running =
        READ_UNTIL(master, text, [](const std::string& t) { return HAS_STATUS_LINES(t, 3); });
    kill(pid, SIGTERM);
    EXPECT_TRUE(ENDS(pid, master, text));
    close(master);
    int status = WAIT_FOR(pid);
    ASSERT_TRUE(running) << "no status lines came: " << text;

    EXPECT_EQ(PROG_DESCRIBE(status), "exit 0");
    // The terminal turns the quit line's break into CR LF.
    std::string frame = std::string("\x1b\\[2J\x1b\\[H") + PROG_STATUS;
    EXPECT_TRUE(
        std::regex_match(text, std::regex("(" + frame + ")+User-requested quit\r\n" + frame)))
        << text;
}

TEST_F(Program, AFailedConsoleWriteEndsTheRunWithTheErrorNumber) {
    struct {
        const char* name;
        int status;
    } const CASES[] = {
        {"/dev/full", ENOSPC},
        {"closed before start", EBADF},
        {"pipe whose reader is closed", EPIPE},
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
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            close(null);
            if (fd >= 0) {
                dup2(fd, 1);
            } else {
                // SDL opens descriptors of its own; the first would take this one.
                close(1);
            }
            EXEC("dummy");
        }
        if (fd >= 0) close(fd);
        EXPECT_EQ(PROG_DESCRIBE(WAIT_FOR(pid)), "exit " + std::to_string(c.status)) << c.name;
    }
}

// Start-up problems are reported on stderr. A video driver that does not exist stops the
// program before any frame; one that shows no window is named, and the run goes on.
TEST_F(Program, StartUpFailureNamesTheStepAndWritesNoStatusLine) {
    int out = -1, err = -1;
    const pid_t pid = START_PIPED("nosuchdriver", out, err);
    std::string text, errors;
    EXPECT_TRUE(ENDS(pid, out, text));
    EXPECT_TRUE(READ_TO_END(err, errors));
    close(out);
    close(err);
    EXPECT_EQ(PROG_DESCRIBE(WAIT_FOR(pid)), "exit 1");
    EXPECT_EQ(text, "");
    // One line, naming the step and carrying SDL's own message (which names the driver).
    EXPECT_TRUE(std::regex_match(
        errors, std::regex("gridcaster: SDL_Init failed: [^\n]*nosuchdriver[^\n]*\n")))
        << errors;
}

TEST_F(Program, WithoutADisplayTheOffscreenDriverIsNamed) {
    int out = -1, err = -1;
    const pid_t pid = START_PIPED(nullptr, out, err, true);
    std::string text, errors;
    bool running =
        READ_UNTIL(out, text, [](const std::string& t) { return HAS_STATUS_LINES(t, 1); });
    kill(pid, SIGTERM);
    EXPECT_TRUE(ENDS(pid, out, text));
    EXPECT_TRUE(READ_TO_END(err, errors));
    close(out);
    close(err);
    EXPECT_EQ(PROG_DESCRIBE(WAIT_FOR(pid)), "exit 0") << errors;
    EXPECT_TRUE(running) << text;
    EXPECT_NE(errors.find("gridcaster: no window is shown: the video driver in use is offscreen\n"),
              std::string::npos)
        << errors;
}

} // namespace
