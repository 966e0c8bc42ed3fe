// Text console on standard output: write text, end a line, clear the screen, the status line.
// Every write is checked at once; a failed write ends the program with the error number.
#pragma once

// Called before SDL starts. Ends the program with status EBADF (9) if file descriptor 1 is
// not open, so that a closed standard output is not silently taken by a file SDL opens;
// opens a closed standard input or error on /dev/null, for the same reason; notes whether
// standard output is a terminal (a write that fails with EIO on it later is a hangup, and
// ends the run as SIGHUP does).
void CON_CHECKOUT();

// Appends text at the cursor, with no line break. Text that follows a status line starts
// on a line of its own.
void CON_WRITE(const char* text);

// Appends a line break.
void CON_ENDLINE();

// Writes text followed by a line break.
void CON_WRITELN(const char* text);

// On a terminal with a clear: clears the screen and homes the cursor; the first clear
// switches to the alternate screen first, where the terminal has one. There, when standard
// error is the same terminal, the start-up diagnostics (at most five, then a count of the
// rest) are written again under the clear, above the status line. Otherwise (a pipe, a
// file, TERM unset, unknown or "dumb") it ends the open line, so that a log holds one status
// line per line and no empty line.
void CON_CLEAR();

// Writes a status line, with no line break, and keeps it for CON_FINISH.
void CON_STATUS(const char* line);

// At shutdown: leaves the alternate screen, if the run is on it, writes out what was held
// back meanwhile (the quit line, standard error) and the last status line once more on the
// main screen. On a terminal a line break follows the last status line, so that the prompt
// starts a line of its own; a pipe or a file gets none, and ends as a log does.
void CON_FINISH();

// For a signal handler or an exit path: if the run is on the alternate screen, leaves it
// and writes out what was held back meanwhile (the quit line, standard error), in the order
// written. Async-signal-safe; does nothing otherwise.
void CON_RESTORESCREEN();

// One diagnostic line on standard error, prefixed with the program name. Not checked:
// a lost diagnostic must not end the run. Those written before the first clear are kept
// for the alternate screen.
void CON_ERRORLN(const char* text);
