// Texture decoding for the web build: reads the file with stdio and decodes it with
// stb_image, because the web's SDL cannot decode BMP files from the program's own files.
#pragma once

#include "textures/texture.h"

// Reads the file open on fd (closed here) with stdio, runs TEX_CHECKHEADER over it, decodes
// it with stb_image and fills t with its top-left 128 x 128 pixels, each stored as red *
// 65536 + green * 256 + blue, the unused rest zero. Colours and report figures are those SDL
// gives on the desktop for the same file. Returns nullptr, or the reason the file cannot be
// decoded; run-length-compressed files, which stb_image does not decode, are refused.
const char* TEX_READSTB(int fd, TTEXTURE& t, TEX_FIGURES& figures);
