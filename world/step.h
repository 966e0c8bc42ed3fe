// The frame step: the camera's step from the key table, then the renderer drawing the frame
// into the locked surface, and the frame presented.
#pragma once

// One frame: CAM_STEP, draw the frame into the locked surface, unlock it, flip it to the
// window.
void DRAW_ALL();
