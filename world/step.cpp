// The frame step: the camera moves, the renderer draws, the surface is presented. It stands
// apart from the camera's state, which the renderer reads, so that the two do not call
// each other.
#include "world/step.h"

#include "app/shell.h"
#include "render/frame.h"
#include "world/camera.h"

#include <SDL.h>

void DRAW_ALL() {
    CAM_STEP();
    // The frame is drawn between a lock and an unlock of the screen. On the desktop's
    // software surface both do nothing; on the web the lock gives the surface its pixel
    // memory and the unlock paints the page's canvas (where SDL_Flip does nothing).
    SDL_LockSurface(SYS_SCREEN);
    DRAW_RC();
    SDL_UnlockSurface(SYS_SCREEN);
    SDL_Flip(SYS_SCREEN);
}
