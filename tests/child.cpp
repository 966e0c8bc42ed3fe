// Test helper: forked children with a chosen standard output and error, reading what they
// write with a deadline, and waiting for them without hanging the test.
#include "tests/child.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Makes descriptor target (1 or 2) of the child what how says; the pipe's writing end is
// given for CHILD_PIPE. False if it cannot.
bool CHILD_SETFD(int target, int how, int pipeEnd) {
    if (how == CHILD_KEEP) return true;
    if (how == CHILD_CLOSED) return close(target) == 0 || errno == EBADF;
    return dup2(how == CHILD_PIPE ? pipeEnd : how, target) == target;
}

} // namespace

pid_t CHILD_START(const std::function<int()>& body, int& out, int& err) {
    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    if ((out == CHILD_PIPE && pipe2(outPipe, O_CLOEXEC) != 0) ||
        (err == CHILD_PIPE && pipe2(errPipe, O_CLOEXEC) != 0)) {
        throw std::runtime_error("pipe2 failed");
    }
    // Buffered test output must not be written twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Standard error first: once fd 1 is closed, nothing may land on it.
        if (!CHILD_SETFD(2, err, errPipe[1]) || !CHILD_SETFD(1, out, outPipe[1])) _exit(125);
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
            if (fd > 2) close(fd);
        }
        _exit(body());
    }
    for (int fd : {outPipe[1], errPipe[1]}) {
        if (fd >= 0) close(fd);
    }
    if (out == CHILD_PIPE) out = outPipe[0];
    if (err == CHILD_PIPE) err = errPipe[0];
    return pid;
}

CHILD_RESULT CHILD_RUN(const std::function<int()>& body, int out, int err) {
    const bool pipedOut = out == CHILD_PIPE, pipedErr = err == CHILD_PIPE;
    const pid_t pid = CHILD_START(body, out, err);
    CHILD_RESULT result{0, {}, {}};
    // Both pipes at once, so that a child filling one is never stuck while the other is read.
    pollfd ends[2] = {{pipedOut ? out : -1, POLLIN, 0}, {pipedErr ? err : -1, POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    char buffer[4096];
    // A child still writing after the patience is killed, which ends its pipes.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(CHILD_PATIENCE_MS);
    bool killed = false;
    while (ends[0].fd >= 0 || ends[1].fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 && !killed) {
            kill(pid, SIGKILL);
            killed = true;
        }
        const int ready = poll(ends, 2, killed ? -1 : static_cast<int>(left.count()));
        if (ready < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < 2; ++i) {
            if (ends[i].fd < 0 || ends[i].revents == 0) continue;
            const ssize_t n = read(ends[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                texts[i]->append(buffer, static_cast<size_t>(n));
                continue;
            }
            close(ends[i].fd);
            ends[i].fd = -1;
        }
    }
    result.status = CHILD_WAIT(pid);
    return result;
}

bool CHILD_READ(int fd, std::string& text, const std::function<bool(const std::string&)>& done) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(CHILD_PATIENCE_MS);
    char buffer[4096];
    while (!done(text)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // A pty master reports EIO once the other side is closed.
        if (n <= 0) return true;
        text.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

bool CHILD_READALL(int fd, std::string& text) {
    return CHILD_READ(fd, text, [](const std::string&) { return false; });
}

int CHILD_WAIT(pid_t pid) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(CHILD_PATIENCE_MS);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
        usleep(1000);
    }
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

bool CHILD_FULLPIPE(int ends[2]) {
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    const int flags = fcntl(ends[1], F_GETFL);
    fcntl(ends[1], F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, 'x');
    while (write(ends[1], block.data(), block.size()) > 0) {
    }
    return fcntl(ends[1], F_SETFL, flags) == 0;
}

bool CHILD_HANDLED(int sig) {
    struct sigaction action {};
    sigaction(sig, nullptr, &action);
    return (action.sa_flags & SA_SIGINFO) != 0 ||
           (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
}

void CHILD_NOCORE() {
    // A limit of 0 stops core files only; 1 is also the limit at which the kernel gives no
    // core to a pipe.
    rlimit limit{};
    if (getrlimit(RLIMIT_CORE, &limit) != 0) return;
    limit.rlim_cur = limit.rlim_max < 1 ? limit.rlim_max : 1;
    setrlimit(RLIMIT_CORE, &limit);
}

std::string CHILD_DESCRIBE(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}
