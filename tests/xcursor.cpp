// Test helper: tells whether the X server shows a mouse cursor at the pointer's position,
// from the cursor image the server itself draws (the XFixes extension). Usage: xcursor
// Prints "hidden" when every pixel of the image is transparent, otherwise "shown W x H".
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <cstdio>

int main(int argc, char**) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: xcursor\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xcursor: cannot open the display\n");
        return 1;
    }
    int event = 0, error = 0;
    if (!XFixesQueryExtension(display, &event, &error)) {
        std::fprintf(stderr, "xcursor: the X server has no XFixes extension\n");
        XCloseDisplay(display);
        return 1;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) {
        std::fprintf(stderr, "xcursor: the X server gave no cursor image\n");
        XCloseDisplay(display);
        return 1;
    }
    // Pixels are ARGB, one an unsigned long; alpha 0 draws nothing.
    bool shown = false;
    for (int i = 0; i < image->width * image->height; ++i) {
        shown = shown || (image->pixels[i] >> 24 & 0xFF) != 0;
    }
    if (shown) {
        std::printf("shown %d x %d\n", image->width, image->height);
    } else {
        std::printf("hidden\n");
    }
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
