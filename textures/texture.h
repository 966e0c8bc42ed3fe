// Wall texture record and BMP loading: checks and decodes one file with SDL, crops it to
// 128 x 128, and stores each pixel as red * 65536 + green * 256 + blue.
#pragma once

#include <SDL.h>
#include <cstdint>
#include <string>

constexpr int TEX_SIZE = 128;

// Colour of a texture whose file is absent or undecodable: magenta, so it shows.
constexpr uint32_t TEX_MISSING = 0x00FF00FF;

// Widest and tallest image whose header is trusted enough to hand to the decoder.
constexpr int32_t TEX_MAXSIDE = 16384;

// A wall texture: W x H used pixels (1 ... 128 each) of a fixed 128 x 128 array,
// indexed PIX[column][row], row 0 at the top. Passed by value.
struct TTEXTURE {
    uint8_t W;
    uint8_t H;
    uint32_t PIX[TEX_SIZE][TEX_SIZE];
};

// True if path names a regular file that can be opened for reading. Nothing is read.
bool EXISTFILE(const char* path);

// The raw value of the pixel at (x, y) of surface, for 1 to 4 bytes per pixel; 0 otherwise.
// No bounds are checked: callers pass x < w and y < h.
uint32_t SDL_GETPIXEL(SDL_Surface* surface, uint16_t x, uint16_t y);

// Checks a BMP header against the size of its file before anything trusts it. head holds
// the first len bytes of the file (len may be short). Returns nullptr if the file may be
// decoded, otherwise the reason.
const char* TEX_CHECKHEADER(const uint8_t* head, size_t len, int64_t fileSize);

// Decodes the BMP image read from rw (its whole size is fileSize), after TEX_CHECKHEADER.
// Returns nullptr, with the reason in SDL_GetError(), if it cannot be decoded. rw is not
// closed.
SDL_Surface* TEX_DECODE(SDL_RWops* rw, int64_t fileSize);

// The top-left 128 x 128 pixels of a decoded surface, colours read through its own format.
TTEXTURE TEX_FROMSURFACE(SDL_Surface* surface);

// The 1 x 1 magenta texture that stands in for an absent or undecodable file.
TTEXTURE TEX_ABSENT();

// The texture file of a base name: "sprites/" + name + ".bmp", relative to the working
// directory.
std::string TEX_PATH(const char* name);

// Loads sprites/<name>.bmp and writes its report line, for example
// "sprites/wA.bmp 384 div 3=128". An absent file gives TEX_ABSENT() silently; an
// undecodable one gives TEX_ABSENT() and one line on stderr.
// If opened is given, it tells whether the file could be opened at all.
TTEXTURE LOADWALL(const char* name, bool* opened = nullptr);
