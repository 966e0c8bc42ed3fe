// Termination signals (SIGINT, SIGTERM, SIGHUP), handed on to SDL as a quit request; every
// other signal that ends the process, which first puts the terminal back on its main screen.
#pragma once

#include <csignal>

// The last termination signal that came, 0 while none has.
extern volatile sig_atomic_t SYS_STOPSIGNAL;

// Read end of a pipe that holds a byte once a termination signal has come, so that a wait
// for output can also wait for the signal, whichever thread took it. -1 until caught.
extern int SYS_STOPFD;

// Installs the handlers over SDL's (call after SDL_Init). A signal that is ignored stays
// ignored. SIGHUP, which SDL does not handle, is handed on as SIGTERM.
void SYS_CATCHSTOPS();

// Puts SDL's handlers back (call before SDL_Quit, which then restores the defaults).
void SYS_RELEASESTOPS();

// The signals whose default action ends the process or dumps core, besides the termination
// signals above, SIGKILL and SIGPIPE (ignored): SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, the
// profiling and resource-limit signals, SIGRTMIN to SIGRTMAX, and the crash signals SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS. Each one that still has its default
// action gets a handler that leaves the alternate screen (CON_RESTORESCREEN), then ends the
// process by the same signal with its default action, so the exit status and any core dump
// stay the signal's. One that is ignored, or handled already (a sanitizer's, a debugger
// helper's), is left as it is. The handlers run on an alternate stack, set up here for the
// calling thread unless it has one, so that a stack overflow still puts the terminal back.
void SYS_CATCHFATALS();

// Puts back the default action of each signal SYS_CATCHFATALS caught.
void SYS_RELEASEFATALS();
