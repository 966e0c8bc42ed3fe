// Test helpers of the application shell: forked children with a chosen standard output,
// and the collection of what they wrote and how they ended.
#include "tests/shell_child.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int CHILD_WAIT(pid_t pid) {
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR retries and other
    // errors throw.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    return status;
}

pid_t CHILD_FORK() {
    // Buffered test output must not be written twice.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    return pid;
}

} // namespace

CHILD_RESULT CHILD_CAPTURE(const std::function<int()>& body) {
    int pipefd[2];
    if (pipe(pipefd) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = CHILD_FORK();
    if (pid == 0) {
        close(pipefd[0]);
        if (dup2(pipefd[1], 1) < 0) _exit(125);
        close(pipefd[1]);
        // _exit skips the exit handlers and stdio flush inherited from the test process, so text
        // body leaves in a stdio buffer is lost.
        _exit(body());
    }
    // While the parent held this write end, read would never report end of file.
    close(pipefd[1]);
    CHILD_RESULT result{0, {}};
    char buffer[4096];
    for (;;) {
        ssize_t n = read(pipefd[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.out.append(buffer, static_cast<size_t>(n));
    }
    close(pipefd[0]);
    // Waiting comes after the drain because a child that fills the pipe blocks until it is read.
    result.status = CHILD_WAIT(pid);
    return result;
}

int CHILD_STATUS(int fd, const std::function<int()>& body) {
    pid_t pid = CHILD_FORK();
    if (pid == 0) {
        if (fd < 0) {
            // With descriptor 1 closed, a write to it in body fails with EBADF.
            close(1);
        } else if (dup2(fd, 1) < 0) {
            _exit(125);
        }
        _exit(body());
    }
    return CHILD_WAIT(pid);
}

std::string CHILD_DESCRIBE(int status) {
    // On Linux, _exit(28) gives wait status 7168 (28 * 256), shown as "exit 28".
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}
