// Termination signals (SIGINT, SIGTERM, SIGHUP), handed on to SDL as a quit request; every
// other signal that ends the process, which first puts the terminal back on its main screen.
#pragma once

#include <csignal>

// Room for every signal number the system has, SIGRTMAX included (glibc's NSIG is one more
// than the largest, and SIGRTMAX is only known at run time, never beyond it).
#if defined(NSIG)
inline constexpr int SYS_NSIG = NSIG;
#else
inline constexpr int SYS_NSIG = _NSIG;
#endif

// What a handler does to put the terminal back (on its main screen) before the process ends
// by a signal: async-signal-safe. Handed in by the shell, which knows the console.
using SYS_RESTOREFN = void (*)();

// Sets the action of sig to handler (or SIG_DFL, SIG_IGN) with flags, nothing else blocked
// while it runs but sig itself. Returns whether it was set.
bool SYS_SETACTION(int sig, void (*handler)(int), int flags);

// The last termination signal that came, 0 while none has.
extern volatile sig_atomic_t SYS_STOPSIGNAL;

// Read end of a pipe that holds a byte once a termination signal has come, so that a wait
// for output can also wait for the signal, whichever thread took it. -1 until caught.
extern int SYS_STOPFD;

// Installs the handlers over SDL's (call after SDL_Init). A signal that is ignored stays
// ignored. SIGHUP, which SDL does not handle, is handed on as SIGTERM. Where no handler of
// SDL's takes the signal, restore runs before it ends the process.
void SYS_CATCHSTOPS(SYS_RESTOREFN restore);

// Puts SDL's handlers back (call before SDL_Quit, which then restores the defaults).
void SYS_RELEASESTOPS();

// The signals whose default action ends the process or dumps core, besides the termination
// signals above, SIGKILL and SIGPIPE (ignored): SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, the
// profiling and resource-limit signals, SIGRTMIN to SIGRTMAX, and the crash signals SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS. Each one that still has its default
// action gets a handler that puts the terminal back (restore), then ends the
// process by the same signal with its default action, so the exit status and any core dump
// stay the signal's. One that is ignored, or handled already (a sanitizer's, a debugger
// helper's), is left as it is. The handlers run on an alternate stack, set up here for the
// calling thread unless it has one, so that a stack overflow still puts the terminal back.
void SYS_CATCHFATALS(SYS_RESTOREFN restore);

#if !defined(__EMSCRIPTEN__)
// Every signal whose default action ends the process or dumps core, but SIGKILL and SIGSTOP
// (which cannot be caught), the termination signals and SIGPIPE; SIGRTMIN to SIGRTMAX, known
// only at run time, come on top of these.
inline constexpr int SYS_FATALS[] = {SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                                     SIGUSR1, SIGSEGV,   SIGUSR2, SIGALRM, SIGSTKFLT, SIGXCPU,
                                     SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,    SIGSYS};
#endif

// Puts back the default action of each signal SYS_CATCHFATALS caught.
void SYS_RELEASEFATALS();
