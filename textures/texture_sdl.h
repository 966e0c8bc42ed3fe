// The desktop's texture decoder: the BMP header check, then SDL's decoder, the crop to
// 128 x 128 and the colour read of each pixel through the decoded surface's own format.
#pragma once

#include "textures/texture.h"

#include <SDL.h>
#include <cstdint>

// The raw value of the pixel at (x, y) of surface, for 1 to 4 bytes per pixel; 0 otherwise.
// No bounds are checked: callers pass x < w and y < h.
uint32_t SDL_GETPIXEL(SDL_Surface* surface, uint16_t x, uint16_t y);

// Decodes the BMP image read from rw (its whole size is fileSize), after TEX_CHECKHEADER.
// Returns nullptr, with the reason in SDL_GetError(), if it cannot be decoded. rw is not
// closed.
SDL_Surface* TEX_DECODE(SDL_RWops* rw, int64_t fileSize);

// Fills t with the top-left 128 x 128 pixels of a decoded surface, colours read through its
// own format; the unused rest of t is zero.
void TEX_FROMSURFACE(SDL_Surface* surface, TTEXTURE& t);

// The figures of a decoded surface's report line.
TEX_FIGURES TEX_SURFACEFIGURES(const SDL_Surface* surface);
