// The desktop's texture decoder: the checks of textures/bmp.h, then SDL's decoder, or our own
// (textures/decoder.h) for the files SDL has no pixel format for, and the crop to 128 x 128.
#pragma once

#include "textures/decoder.h"
#include "textures/texture.h"

#include <SDL.h>
#include <cstdint>

// The raw value of the pixel at (x, y) of surface, for 1 to 4 bytes per pixel; 0 otherwise.
// No bounds are checked: callers pass x < w and y < h.
uint32_t SDL_GETPIXEL(SDL_Surface* surface, uint16_t x, uint16_t y);

// Decodes an opened file (TEX_OPENBMP) with SDL's decoder into t, with the report figures of
// SDL's surface. A file SDL has no pixel format for (bit fields in places no format of SDL's
// has them), or whose data lies beyond the 2 GiB that SDL 1.2's positions reach, is decoded
// by TEX_DECODEBMP instead, with the figures of the image as it decodes it. Refused besides
// what SDL refuses: a pixel whose index is beyond the palette the file holds.
const char* TEX_DECODESDL(const TEX_BMPFILE& file, TTEXTURE& t, TEX_FIGURES& figures);

// Fills t with the top-left 128 x 128 pixels of a decoded surface, colours read through its
// own format; the unused rest of t is zero.
void TEX_FROMSURFACE(SDL_Surface* surface, TTEXTURE& t);
