// The window's icon name on X11, which window managers show for the window when it is
// iconified: set on the X window itself, since the SDL 1.2 layer keeps it to itself.
#pragma once

// Names the screen's window's icon; does nothing where the window is not an X11 one.
void SYS_ICONNAME(const char* name);
