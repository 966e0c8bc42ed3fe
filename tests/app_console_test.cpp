// Tests of the console and the status line: the text of the status line, a failed console
// write ending the process with the error number, a hangup, termination and fatal signals,
// each through a real descriptor.
#include "app/console.h"
#include "app/shell.h"
#include "app/signals.h"
#include "tests/child.h"
#include "tests/harness.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

TEST(StatusLine, ShowsTheFrameTimeAndTheScaledRate) {
    struct {
        uint32_t dt;
        const char* line;
        float st;
    } const CASES[] = {
        {30, "30 33.000", 33.0f},
        {33, "33 30.000", 30.0f},
        {60, "60 16.500", 16.5f},
        // Worked out in double and rounded once; in single precision it would end ...482.
        {31, "31 31.935", 31.9354839f},
        // A stall or a slow first frame: the line grows with dt, with no padding anywhere.
        {100, "100 9.900", 9.9f},
        {999, "999 0.991", 0.990990996f},
        {1000, "1000 0.990", 0.99f},
        {70000, "70000 0.014", 0.0141428569f},
        {4294967295u, "4294967295 0.000", 2.30502337e-7f},
    };
    for (const auto& c : CASES) {
        CHILD_RESULT result = CHILD_RUN([&c] {
            STATUS_LINE(c.dt);
            return ST == c.st ? 0 : 1;
        });
        EXPECT_EQ(result.out, c.line) << c.dt << " ms";
        EXPECT_EQ(CHILD_DESCRIBE(result.status), "exit 0") << c.dt << " ms: ST differs";
    }
}

TEST(Console, WritesAreUnbufferedAndInOrder) {
    CHILD_RESULT result = CHILD_RUN([] {
        CON_WRITE("one");
        CON_ENDLINE();
        CON_WRITELN("two");
        // Not a terminal: the clear ends the open line, and makes no empty one.
        CON_CLEAR();
        CON_STATUS("31 31.935");
        CON_CLEAR();
        CON_STATUS("30 33.000");
        // A line written while a status line is open starts on a line of its own.
        CON_WRITELN("User-requested quit");
        CON_CLEAR();
        CON_STATUS("33 30.000");
        // Not on an alternate screen: nothing more.
        CON_FINISH();
        return 0;
    });
    EXPECT_EQ(result.out, "one\ntwo\n31 31.935\n30 33.000\nUser-requested quit\n33 30.000");
}

// How file descriptor 1 is broken, and the exit status a write to it must end with.
struct BROKEN_OUTPUT {
    const char* name;
    int status;
    std::function<int()> open; // descriptor to hand to the child as fd 1 (-1: closed)
};

int OPEN_FULL() {
    return open("/dev/full", O_WRONLY | O_CLOEXEC);
}

int OPEN_WIDOWED_PIPE() {
    int pipefd[2];
    if (pipe2(pipefd, O_CLOEXEC) != 0) return -2;
    close(pipefd[0]);
    return pipefd[1];
}

TEST(Console, AFailedWriteEndsTheProcessWithTheErrorNumber) {
    const BROKEN_OUTPUT OUTPUTS[] = {
        {"/dev/full", ENOSPC, OPEN_FULL},
        {"closed", EBADF, [] { return -1; }},
        {"pipe without reader", EPIPE, OPEN_WIDOWED_PIPE},
    };
    struct {
        const char* name;
        void (*write)();
    } const OPERATIONS[] = {
        {"write", [] { CON_WRITE("33 30.000"); }},
        {"end line", [] { CON_ENDLINE(); }},
        {"write line", [] { CON_WRITELN("User-requested quit"); }},
        {"status line", [] { CON_STATUS("33 30.000"); }},
        // The clear of a log writes only once a status line is open.
        {"clear",
         [] {
             // Descriptors above 2, so that a closed fd 1 stays closed.
             const int broken = fcntl(1, F_DUPFD, 10);
             int ends[2];
             if (pipe(ends) != 0) _exit(101);
             const int spare[2] = {fcntl(ends[0], F_DUPFD, 10), fcntl(ends[1], F_DUPFD, 10)};
             close(ends[0]);
             close(ends[1]);
             dup2(spare[1], 1);
             CON_STATUS("33 30.000");
             if (broken >= 0) {
                 dup2(broken, 1);
             } else {
                 close(1);
             }
             CON_CLEAR();
         }},
    };
    for (const BROKEN_OUTPUT& output : OUTPUTS) {
        for (const auto& operation : OPERATIONS) {
            int fd = output.open();
            ASSERT_NE(fd, -2) << output.name;
            const auto body = [&operation] {
                // As the program does at start: a closed pipe then fails like any write.
                std::signal(SIGPIPE, SIG_IGN);
                operation.write();
                return 100;
            };
            const int status = CHILD_RUN(body, fd).status;
            if (fd >= 0) close(fd);
            EXPECT_EQ(CHILD_DESCRIBE(status), "exit " + std::to_string(output.status))
                << operation.name << " to " << output.name;
        }
    }
}

TEST(Console, ClosedStandardOutputIsFoundBeforeAnyWrite) {
    const auto check = [] {
        CON_CHECKOUT();
        return 100;
    };
    EXPECT_EQ(CHILD_DESCRIBE(CHILD_RUN(check, CHILD_CLOSED).status), "exit 9");
    const int fd = OPEN_FULL();
    EXPECT_EQ(CHILD_DESCRIBE(CHILD_RUN(check, fd).status), "exit 100");
    close(fd);
}

TEST(Console, ALostDiagnosticDoesNotEndTheRun) {
    CHILD_RESULT result = CHILD_RUN([] {
        close(2);
        CON_ERRORLN("not shown");
        CON_WRITE("still running");
        return 0;
    });
    EXPECT_EQ(result.out, "still running");
    EXPECT_EQ(CHILD_DESCRIBE(result.status), "exit 0");
}

} // namespace

namespace {

// Stand-in for the handler SDL installs: counts what it was handed.
volatile sig_atomic_t HANDED = 0;
void STAND_IN(int sig) {
    HANDED = HANDED * 100 + sig;
}

TEST(Signals, ATerminationSignalIsNotedThenHandedOnAndAnIgnoredOneStaysIgnored) {
    CHILD_RESULT result = CHILD_RUN([] {
        std::signal(SIGTERM, STAND_IN);
        std::signal(SIGINT, SIG_IGN);
        std::signal(SIGHUP, SIG_DFL);
        SYS_CATCHSTOPS(CON_RESTORESCREEN);
        if (SYS_STOPSIGNAL != 0 || SYS_STOPFD < 0) return 1;
        // SIGHUP goes on as SIGTERM; ours stays on top of the handler it hands on to.
        raise(SIGHUP);
        if (SYS_STOPSIGNAL != SIGHUP || HANDED != SIGTERM) return 2;
        raise(SIGTERM);
        if (SYS_STOPSIGNAL != SIGTERM || HANDED != SIGTERM * 100 + SIGTERM) return 3;
        raise(SIGINT);
        if (SYS_STOPSIGNAL != SIGTERM) return 4;
        pollfd woken{SYS_STOPFD, POLLIN, 0};
        if (poll(&woken, 1, 0) != 1) return 5;
        SYS_RELEASESTOPS();
        struct sigaction now {};
        sigaction(SIGTERM, nullptr, &now);
        return now.sa_handler == STAND_IN ? 0 : 6;
    });
    EXPECT_EQ(CHILD_DESCRIBE(result.status), "exit 0");
}

// A write that fails with EIO on what was a terminal at start is that terminal hanging up:
// SIGHUP is raised, with no line. On anything else it is a failed write, as ever.
TEST(Console, EIOIsAHangupOnlyOnAStandardOutputThatWasATerminalAtStart) {
    struct {
        bool terminal;
        const char* status;
        const char* err;
    } const CASES[] = {
        {true, "exit 0", ""},
        {false, "exit 5", "gridcaster: cannot write to standard output: Input/output error\n"},
    };
    for (const auto& c : CASES) {
        const bool terminal = c.terminal;
        const CHILD_RESULT result = CHILD_RUN(
            [terminal] {
                int master = -1, slave = -1, ends[2];
                if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return 101;
                if (pipe(ends) != 0) return 102;
                dup2(terminal ? slave : ends[1], 1);
                std::signal(SIGHUP, STAND_IN);
                CON_CHECKOUT();
                // The terminal hangs up: its other side closes, and writes fail with EIO.
                dup2(slave, 1);
                close(master);
                CON_WRITE("lost");
                return HANDED == SIGHUP ? 0 : 103;
            },
            CHILD_KEEP, CHILD_PIPE);
        EXPECT_EQ(CHILD_DESCRIBE(result.status), c.status) << "terminal: " << terminal;
        EXPECT_EQ(result.err, c.err) << "terminal: " << terminal;
    }
}

TEST(Console, AfterATerminationSignalAWriteThatWouldBlockIsGivenUpWithTheRestOfTheRun) {
    int ends[2];
    ASSERT_TRUE(CHILD_FULLPIPE(ends));
    const auto body = [] {
        alarm(10); // a write that blocks for good ends the child with SIGALRM
        std::signal(SIGTERM, STAND_IN);
        SYS_CATCHSTOPS(CON_RESTORESCREEN);
        raise(SIGTERM);
        CON_STATUS("33 30.000");
        CON_WRITELN("User-requested quit");
        CON_CLEAR();
        CON_STATUS("30 33.000");
        return 0;
    };
    const int status = CHILD_RUN(body, ends[1]).status;
    close(ends[1]);
    EXPECT_EQ(CHILD_DESCRIBE(status), "exit 0");
    // Only the filling is in the pipe: no part of any later line.
    int available = 0;
    ioctl(ends[0], FIONREAD, &available);
    EXPECT_EQ(available % 4096, 0);
    close(ends[0]);
}

// What the action of sig is, as a number to compare: 0 default, 1 ignored, 2 STAND_IN,
// 3 a handler with SA_SIGINFO, 4 any other handler; plus 10 with SA_ONSTACK and SA_RESETHAND.
int ACTION_OF(int sig) {
    struct sigaction action {};
    sigaction(sig, nullptr, &action);
    const int fatal =
        (action.sa_flags & (SA_ONSTACK | SA_RESETHAND)) == (SA_ONSTACK | SA_RESETHAND);
    if ((action.sa_flags & SA_SIGINFO) != 0) return 3;
    if (action.sa_handler == SIG_DFL) return 0;
    if (action.sa_handler == SIG_IGN) return 1;
    return (action.sa_handler == STAND_IN ? 2 : 4) + (fatal ? 10 : 0);
}

void STAND_IN_INFO(int, siginfo_t*, void*) {}

// A fatal signal is caught only while its action is the default: an ignored one and one with
// a handler of its own (a sanitizer's) keep theirs, before and after the release.
TEST(Signals, AFatalSignalIsCaughtOnlyWhereItsActionIsTheDefault) {
    CHILD_RESULT result = CHILD_RUN([] {
        // Whatever the test inherited (a sanitizer's handlers, SIGQUIT ignored in a
        // background job): every signal of the table and the real-time range at its default.
        for (int sig : SYS_FATALS) std::signal(sig, SIG_DFL);
        for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) std::signal(sig, SIG_DFL);
        std::signal(SIGUSR1, SIG_IGN);
        std::signal(SIGALRM, STAND_IN);
        struct sigaction info {};
        info.sa_sigaction = STAND_IN_INFO;
        info.sa_flags = SA_SIGINFO;
        sigaction(SIGSEGV, &info, nullptr);
        SYS_CATCHFATALS(CON_RESTORESCREEN);
        for (int sig : SYS_FATALS) {
            if (sig != SIGUSR1 && sig != SIGALRM && sig != SIGSEGV && ACTION_OF(sig) != 14)
                return 1;
        }
        for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
            if (ACTION_OF(sig) != 14) return 1;
        }
        if (ACTION_OF(SIGUSR1) != 1 || ACTION_OF(SIGALRM) != 2 || ACTION_OF(SIGSEGV) != 3) return 2;
        SYS_RELEASEFATALS();
        if (ACTION_OF(SIGQUIT) != 0 || ACTION_OF(SIGRTMAX) != 0) return 3;
        if (ACTION_OF(SIGUSR1) != 1 || ACTION_OF(SIGALRM) != 2 || ACTION_OF(SIGSEGV) != 3) return 4;
        return 0;
    });
    EXPECT_EQ(CHILD_DESCRIBE(result.status), "exit 0");
}

// The table the viewer catches holds every signal whose default action ends the process,
// found here by raising each one with its default action in a child of its own, but those it
// handles otherwise: SIGKILL and SIGSTOP cannot be caught, SIGINT, SIGTERM and SIGHUP are the
// termination signals, SIGPIPE is ignored. The job-control stops, which only stop, are not
// raised.
TEST(Signals, TheFatalTableHoldsEverySignalThatEndsTheProcess) {
    std::vector<bool> inTable(SYS_NSIG, false);
    for (int sig : SYS_FATALS) inTable[sig] = true;
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) inTable[sig] = true;
    for (int sig = 1; sig <= SIGRTMAX; ++sig) {
        if (sig == SIGSTOP || sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU) continue;
        const CHILD_RESULT result = CHILD_RUN([sig] {
            CHILD_NOCORE();
            std::signal(sig, SIG_DFL);
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, sig);
            sigprocmask(SIG_UNBLOCK, &set, nullptr);
            raise(sig);
            return 0;
        });
        const bool ends = WIFSIGNALED(result.status) && WTERMSIG(result.status) == sig;
        const bool handledOtherwise =
            sig == SIGKILL || sig == SIGINT || sig == SIGTERM || sig == SIGHUP || sig == SIGPIPE;
        EXPECT_EQ(inTable[sig], ends && !handledOtherwise) << sigabbrev_np(sig);
    }
}

// Recurses until the stack runs out; the array in each frame keeps the calls from being
// folded into a loop.
volatile int DEPTH_LIMIT = INT_MAX;
int RECURSE(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == DEPTH_LIMIT) return frame[0];
    return RECURSE(depth + 1) + frame[0];
}

// A crash's core dump goes to a file in its working directory (the core pattern is a plain
// name) and no hard limit forbids it: a child may then dump core into a folder of its own.
bool CORES_IN_CWD() {
    std::ifstream in("/proc/sys/kernel/core_pattern");
    std::string pattern;
    std::getline(in, pattern);
    rlimit limit{};
    return !pattern.empty() && pattern.find_first_of("|/") == std::string::npos &&
           getrlimit(RLIMIT_CORE, &limit) == 0 && limit.rlim_max == RLIM_INFINITY;
}

// A crash on the alternate screen of a real terminal: the main screen comes back with what
// standard error held meanwhile, and the process still ends by the crash's own signal. The
// stack overflow's handler can run only on the alternate signal stack. Where core dumps can
// go to the child's own folder, the crash leaves one, as it would without the handler.
TEST(Signals, ACrashLeavesTheAlternateScreenWithWhatStandardErrorHeld) {
    const bool cores = CORES_IN_CWD();
    struct {
        const char* name;
        int sig;
        void (*crash)();
    } const CASES[] = {
        {"stack overflow", SIGSEGV, [] { RECURSE(0); }},
        {"abort", SIGABRT, [] { std::abort(); }},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        if (CHILD_HANDLED(c.sig)) {
            std::printf("%s: left to the sanitizer's own handler\n", c.name);
            continue;
        }
        int master = -1, terminal = -1;
        ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
        const std::string dir = TEST_TEMPDIR("crash");
        ASSERT_FALSE(dir.empty());
        int out = terminal, err = terminal;
        const pid_t pid = CHILD_START(
            [&c, &dir, cores] {
                if (chdir(dir.c_str()) != 0) return 102;
                setenv("TERM", "xterm-256color", 1);
                CON_CLEAR();
                CON_STATUS("33 30.000");
                const char held[] = "held back\n";
                if (write(2, held, sizeof held - 1) < 0) return 101;
                SYS_CATCHFATALS(CON_RESTORESCREEN);
                const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
                if (!cores || setrlimit(RLIMIT_CORE, &unlimited) != 0) CHILD_NOCORE();
                c.crash();
                return 100;
            },
            out, err);
        close(terminal);
        std::string text;
        EXPECT_TRUE(CHILD_READALL(master, text));
        close(master);
        const int status = CHILD_WAIT(pid);
        std::filesystem::remove_all(dir);
        EXPECT_EQ(CHILD_DESCRIBE(status), "signal " + std::to_string(c.sig)) << text;
        EXPECT_TRUE(!cores || WCOREDUMP(status)) << "no core dump";
        const size_t enter = text.find("\x1b[?1049h");
        const size_t leave = text.rfind("\x1b[?1049l");
        ASSERT_NE(enter, std::string::npos) << text;
        ASSERT_NE(leave, std::string::npos) << text;
        EXPECT_LT(enter, text.find("33 30.000")) << text;
        EXPECT_LT(text.find("33 30.000"), leave) << text;
        EXPECT_EQ(text.substr(text.size() - 11), "held back\r\n") << text;
    }
}

} // namespace
