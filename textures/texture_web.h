// The web build's texture decoder: the BMP header rules of textures/bmp.h with the web's own
// tighter checks, then stb_image or, where stb_image cannot, a small decoder of our own.
#pragma once

#include "textures/texture.h"

#include <cstdio>

// Decodes the BMP file read through f (left open) into t as TEX_READ does, with the colours
// and report figures SDL gives on the desktop for the same file. Only the header is read
// before the checks, then the palette and pixel data the header declares, nothing more.
// Refused, with the reason: whatever the header check refuses, Huffman, JPEG and PNG data
// and unknown compressions, run-length data top-down or at a depth it is not for, depths
// other than 1, 2, 4, 8, 16, 24 and 32 bits, bit fields that are not three contiguous apart
// masks within the depth, header sizes other than 12 and from 40 bytes on, and any pixel
// whose palette index is beyond the palette the file holds before its pixel data (never a
// colour from memory the file did not fill).
const char* TEX_DECODEWEB(std::FILE* f, TTEXTURE& t, TEX_FIGURES& figures);

// TEX_DECODEWEB over the file open on fd, which is closed.
const char* TEX_READWEB(int fd, TTEXTURE& t, TEX_FIGURES& figures);
