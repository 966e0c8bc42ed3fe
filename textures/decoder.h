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

// TEX_OPENBMP then TEX_DECODEBMP over the file open on fd, which is closed: TEX_READ with our
// own decoder alone.
const char* TEX_READOWN(int fd, TTEXTURE& t, TEX_FIGURES& figures);
