// Test helpers of the application shell: runs a piece of the viewer in a forked child, so
// that code which ends the process or clears the run flag leaves the test process intact.
#pragma once

#include <functional>
#include <string>

struct CHILD_RESULT {
    int status;      // wait status of the child
    std::string out; // everything the child wrote on file descriptor 1
};

// Runs body in a forked child whose file descriptor 1 is a pipe that the parent drains.
// The child ends with _exit(body's result) unless body ends it first.
CHILD_RESULT CHILD_CAPTURE(const std::function<int()>& body);

// Runs body in a forked child whose file descriptor 1 is a duplicate of fd, or closed when
// fd is negative. The child ends with _exit(body's result) unless body ends it first.
// Returns the wait status.
int CHILD_STATUS(int fd, const std::function<int()>& body);

// Text of a wait status, for failure messages: "exit 28", "signal 13".
std::string CHILD_DESCRIBE(int status);
