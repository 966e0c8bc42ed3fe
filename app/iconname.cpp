// The window's icon name on X11: SDL_WM_SetCaption's icon name never reaches the X window
// through the SDL 1.2 layer over SDL 2, so the viewer sets WM_ICON_NAME itself.
#include "app/iconname.h"

#include <SDL.h>
#include <SDL_syswm.h>

void SYS_ICONNAME(const char* name) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) return;
    if (info.info.x11.display == nullptr || info.info.x11.window == 0) return;
    info.info.x11.lock_func();
    XSetIconName(info.info.x11.display, info.info.x11.window, name);
    XFlush(info.info.x11.display);
    info.info.x11.unlock_func();
}
