// Tests of the console and the status line: the text of the status line, and a failed
// console write ending the process with the error number, each through a real descriptor.
#include "app/console.h"
#include "app/shell.h"
#include "tests/shell_child.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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
    };
    for (const auto& c : CASES) {
        CHILD_RESULT result = CHILD_CAPTURE([&c] {
            STATUS_LINE(c.dt);
            return ST == c.st ? 0 : 1;
        });
        EXPECT_EQ(result.out, c.line) << c.dt << " ms";
        EXPECT_EQ(CHILD_DESCRIBE(result.status), "exit 0") << c.dt << " ms: ST differs";
    }
}

TEST(Console, WritesAreUnbufferedAndInOrder) {
    CHILD_RESULT result = CHILD_CAPTURE([] {
        CON_WRITE("one");
        CON_ENDLINE();
        CON_WRITELN("two");
        // Not a terminal: the clear is a line break.
        CON_CLEAR();
        CON_WRITE("three");
        return 0;
    });
    EXPECT_EQ(result.out, "one\ntwo\n\nthree");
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
        {"clear", [] { CON_CLEAR(); }},
    };
    for (const BROKEN_OUTPUT& output : OUTPUTS) {
        for (const auto& operation : OPERATIONS) {
            int fd = output.open();
            ASSERT_NE(fd, -2) << output.name;
            int status = CHILD_STATUS(fd, [&operation] {
                // As the program does at start: a closed pipe then fails like any write.
                std::signal(SIGPIPE, SIG_IGN);
                operation.write();
                return 100;
            });
            if (fd >= 0) close(fd);
            EXPECT_EQ(CHILD_DESCRIBE(status), "exit " + std::to_string(output.status))
                << operation.name << " to " << output.name;
        }
    }
}

TEST(Console, ClosedStandardOutputIsFoundBeforeAnyWrite) {
    EXPECT_EQ(CHILD_DESCRIBE(CHILD_STATUS(-1,
                                          [] {
                                              CON_CHECKOUT();
                                              return 100;
                                          })),
              "exit 9");
    int fd = OPEN_FULL();
    EXPECT_EQ(CHILD_DESCRIBE(CHILD_STATUS(fd,
                                          [] {
                                              CON_CHECKOUT();
                                              return 100;
                                          })),
              "exit 100");
    close(fd);
}

TEST(Console, ALostDiagnosticDoesNotEndTheRun) {
    CHILD_RESULT result = CHILD_CAPTURE([] {
        close(2);
        CON_ERRORLN("not shown");
        CON_WRITE("still running");
        return 0;
    });
    EXPECT_EQ(result.out, "still running");
    EXPECT_EQ(CHILD_DESCRIBE(result.status), "exit 0");
}

} // namespace
