// Text console on standard output: write text, end a line, clear the screen.
// Every write is checked at once; a failed write ends the program with the error number.
#pragma once

// Ends the program with status EBADF (9) if file descriptor 1 is not open. Called before
// SDL starts, so that a closed standard output is not silently taken by a file SDL opens.
void CON_CHECKOUT();

// Appends text at the cursor, with no line break.
void CON_WRITE(const char* text);

// Appends a line break.
void CON_ENDLINE();

// Writes text followed by a line break.
void CON_WRITELN(const char* text);

// On a terminal: clears the screen and homes the cursor. Otherwise: a line break, so a log
// holds one status line per line.
void CON_CLEAR();

// One diagnostic line on standard error, prefixed with the program name. Not checked:
// a lost diagnostic must not end the run.
void CON_ERRORLN(const char* text);
