// Pause and step of the frame loop, for the web page only: the page holds the loop between
// frames and lets it through one frame at a time. The desktop's loop never pauses.
#pragma once

#ifdef __EMSCRIPTEN__
// Whether the page holds the loop, and how many frames it has let through since. Written
// only through the page's calls below.
extern bool SYS_PAUSED;
extern int SYS_STEPS;

// Called by the frame loop before each frame's event poll: while the page holds the loop
// and has let no frame through, waits, yielding to the browser; then takes one frame of
// those let through. The wait falls inside the frame's time, so the status line after it
// shows how long the frame really took.
void SYS_HOLD();

extern "C" {
// Holds the loop before its next frame (paused not 0) or lets it run on (0).
void PAGE_PAUSE(int paused);
// While the loop is held, lets one frame through; otherwise does nothing.
void PAGE_STEP();
}
#else
inline void SYS_HOLD() {}
#endif
