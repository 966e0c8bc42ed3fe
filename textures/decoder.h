// Our own BMP decoder: the web build's only one, and the desktop's for the files SDL has no
// pixel format for. Reads a texture file through its descriptor, checks it, then decodes it.
#pragma once

#include "textures/bmp.h"
#include "textures/texture.h"

#include <cstdint>
#include <vector>

// A texture file as far as it is read and checked before decoding.
struct TEX_BMPFILE {
    int FD = -1;
    int64_t SIZE = 0;          // from fstat on the descriptor, so true past 2 GiB too
    TEX_BMPLAYOUT LAYOUT = {}; // passed by TEX_CHECKHEADER
    std::vector<uint8_t> RUNS; // run-length data, passed by TEX_CHECKRUNS; empty otherwise
};

// Reads len bytes of the file open on fd from offset at into out. False if the file ends
// before them, cannot be read, or the loading is to stop.
bool TEX_READAT(int fd, int64_t at, int64_t len, uint8_t* out);

// Reads what is checked before decoding from the file open on fd (left open): its size, its
// header and layout, and run-length data up to its bound. Returns nullptr, or the reason the
// file is refused.
const char* TEX_OPENBMP(int fd, TEX_BMPFILE& file);

// Decodes an opened file into t as TEX_READ does, with the colours and report figures SDL
// gives on the desktop for the same file. Reads only the palette and pixel data the header
// declares. Refused, with the reason: a pixel whose palette index is beyond the palette the
// file holds before its pixel data (never a colour from memory the file did not fill).
const char* TEX_DECODEBMP(const TEX_BMPFILE& file, TTEXTURE& t, TEX_FIGURES& figures);

// Whether every pixel of a stored row of w pixels of the given bits (8 at most) indexes the
// held palette: below held.
bool TEX_INDICESHELD(const uint8_t* row, int64_t w, uint32_t bits, uint32_t held);

// A decoding of an opened file into t, as TEX_DECODEBMP is.
using TEX_DECODER = const char* (*)(const TEX_BMPFILE& file, TTEXTURE& t, TEX_FIGURES& figures);

// TEX_OPENBMP then decode over the file open on fd, which is closed: TEX_READ through the
// given decoder.
const char* TEX_READWITH(int fd, TEX_DECODER decode, TTEXTURE& t, TEX_FIGURES& figures);

// TEX_READ with our own decoder alone.
const char* TEX_READOWN(int fd, TTEXTURE& t, TEX_FIGURES& figures);
