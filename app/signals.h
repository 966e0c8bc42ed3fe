// Termination signals (SIGINT, SIGTERM, SIGHUP): noted for the console and for long start-up
// work, then handed on to SDL's own handler, which turns them into a quit request.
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
