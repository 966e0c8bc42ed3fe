// Test helper: a piece of the viewer, or its binary, run in a forked child with the standard
// output and error of the test's choice, so that code which ends the process leaves the
// test intact; what the child wrote and how it ended are collected.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

// What a child gets as file descriptor 1 or 2, besides a descriptor of the caller's.
constexpr int CHILD_PIPE = -2;   // a new pipe, whose reading end the caller gets back
constexpr int CHILD_KEEP = -3;   // the test's own, unchanged
constexpr int CHILD_CLOSED = -1; // closed

// Long enough for a loaded machine and a sanitizer build; a healthy child needs a fraction.
constexpr int CHILD_PATIENCE_MS = 60000;

struct CHILD_RESULT {
    int status;      // wait status of the child
    std::string out; // what it wrote on file descriptor 1, when that was CHILD_PIPE
    std::string err; // what it wrote on file descriptor 2, when that was CHILD_PIPE
};

// Forks a child that makes its file descriptors 1 and 2 what out and err say, then ends with
// _exit(body()) unless body ends it first (exec included). Where out or err is CHILD_PIPE,
// it comes back as the reading end of that pipe, which the caller closes.
pid_t CHILD_START(const std::function<int()>& body, int& out, int& err);

// Runs body as CHILD_START does, reads both pipes to their end and waits for the child.
CHILD_RESULT CHILD_RUN(const std::function<int()>& body, int out = CHILD_PIPE,
                       int err = CHILD_KEEP);

// Appends what fd delivers until done(text) holds or the fd ends; false if neither came
// within the patience (a program that never ends keeps its output coming).
bool CHILD_READ(int fd, std::string& text, const std::function<bool(const std::string&)>& done);

// Appends what fd delivers until it ends; false if it did not within the patience.
bool CHILD_READALL(int fd, std::string& text);

// Waits for the child; kills it if it does not end within the patience. Returns the wait
// status.
int CHILD_WAIT(pid_t pid);

// Makes a pipe (both ends close on exec) whose buffer is already full, so that the next
// write to ends[1] blocks. False if it cannot.
bool CHILD_FULLPIPE(int ends[2]);

// The test process hands sig to a function (a sanitizer build's own handler, which a child
// or the viewer built the same way has too): a test of that signal's handling leaves it out.
bool CHILD_HANDLED(int sig);

// Keeps the calling process, a child about to end by a signal that dumps core, from leaving
// a core dump: in a file, or with a crash collector the system pipes core dumps to.
void CHILD_NOCORE();

// Text of a wait status, for comparisons and failure messages: "exit 28", "signal 13".
std::string CHILD_DESCRIBE(int status);
