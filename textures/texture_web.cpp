// The web build's texture decoding: our own decoder alone (textures/decoder.h), as SDL_LoadBMP
// there serves only the images the browser decoded while preloading.
#include "textures/decoder.h"
#include "textures/texture.h"

const char* TEX_READ(int fd, TTEXTURE& t, TEX_FIGURES& figures) {
    return TEX_READOWN(fd, t, figures);
}
