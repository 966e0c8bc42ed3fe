// Text console on standard output: write text, end a line, clear the screen, the status line.
// Every write is checked at once; a failed write ends the program with the error number.
#pragma once

// Ends the program with status EBADF (9) if file descriptor 1 is not open. Called before
// SDL starts, so that a closed standard output is not silently taken by a file SDL opens.
void CON_CHECKOUT();

// Appends text at the cursor, with no line break. Text that follows a status line starts
// on a line of its own.
void CON_WRITE(const char* text);

// Appends a line break.
void CON_ENDLINE();

// Writes text followed by a line break.
void CON_WRITELN(const char* text);

// On a terminal with a clear: clears the screen and homes the cursor; the first clear
// switches to the alternate screen first, where the terminal has one. Otherwise (a pipe, a
// file, TERM unset, unknown or "dumb") it ends the open line, so that a log holds one status
// line per line and no empty line.
void CON_CLEAR();

// Writes a status line, with no line break, and keeps it for CON_FINISH.
void CON_STATUS(const char* line);

// At shutdown: leaves the alternate screen, if the run is on it, and writes the last
// status line once more on the main screen (no line break).
void CON_FINISH();

// For a signal handler or an exit path: if the run is on the alternate screen, leaves it
// and writes out what was held back meanwhile. Async-signal-safe; does nothing otherwise.
void CON_RESTORESCREEN();

// One diagnostic line on standard error, prefixed with the program name. Not checked:
// a lost diagnostic must not end the run.
void CON_ERRORLN(const char* text);
