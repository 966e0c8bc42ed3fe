// Wall texture record and BMP loading: checks and decodes one file with SDL, crops it to
// 128 x 128, and stores each pixel as red * 65536 + green * 256 + blue.
#pragma once

#include <SDL.h>
#include <cstdint>
#include <string>

constexpr int TEX_SIZE = 128;

// Colour of a texture whose file is absent or undecodable: magenta, so it shows.
constexpr uint32_t TEX_MISSING = 0x00FF00FF;

// Only the top-left 128 x 128 pixels are used, so a larger image is refused before decoding
// once it is wider or taller than this, or its decoded surface would take more than
// TEX_MAXBYTES (4096 x 4096 at 32 bits).
constexpr int32_t TEX_MAXSIDE = 4096;
constexpr int64_t TEX_MAXBYTES = int64_t{64} << 20;

// A wall texture: W x H used pixels (1 ... 128 each) of a fixed 128 x 128 array,
// indexed PIX[column][row], row 0 at the top. 64 KB: filled in place, never passed by value.
struct TTEXTURE {
    uint8_t W;
    uint8_t H;
    uint32_t PIX[TEX_SIZE][TEX_SIZE];
};

// Opens the texture file at path for reading; nothing is read. Returns its descriptor, or
// -1 with why left empty when nothing of that name exists, or -1 with the reason why an
// existing name cannot be opened as a file (a dangling or looping link, no permission, too
// many open files, not a regular file).
int EXISTFILE(const char* path, std::string& why);

// The raw value of the pixel at (x, y) of surface, for 1 to 4 bytes per pixel; 0 otherwise.
// No bounds are checked: callers pass x < w and y < h.
uint32_t SDL_GETPIXEL(SDL_Surface* surface, uint16_t x, uint16_t y);

// The little-endian 16- and 32-bit fields of a BMP file at p.
uint32_t TEX_LE16(const uint8_t* p);
uint32_t TEX_LE32(const uint8_t* p);

// The layout of the image SDL decodes from a BMP file of bits per pixel (1 ... 32): one byte
// per pixel up to 8 bits, whole bytes above, each row padded to a multiple of four bytes.
int TEX_DECODEDBPP(uint32_t bits);
int64_t TEX_DECODEDPITCH(int64_t width, uint32_t bits);

// Checks a BMP header against the size of its file before anything trusts it. head holds
// the first len bytes of the file (len may be short). Returns nullptr if the file may be
// decoded, otherwise the reason.
const char* TEX_CHECKHEADER(const uint8_t* head, size_t len, int64_t fileSize);

// Decodes the BMP image read from rw (its whole size is fileSize), after TEX_CHECKHEADER.
// Returns nullptr, with the reason in SDL_GetError(), if it cannot be decoded. rw is not
// closed.
SDL_Surface* TEX_DECODE(SDL_RWops* rw, int64_t fileSize);

// Fills t with the top-left 128 x 128 pixels of a decoded surface, colours read through its
// own format; the unused rest of t is zero.
void TEX_FROMSURFACE(SDL_Surface* surface, TTEXTURE& t);

// The figures of a texture file's report line, as SDL gives them on the desktop: bytes per
// row, bytes per pixel and width of the decoded image.
struct TEX_FIGURES {
    int PITCH;
    int BPP;
    int W;
};

// Decodes the texture file open on fd (closed here) into t, after TEX_CHECKHEADER, and
// gives its report figures. Returns nullptr, or the reason it cannot be decoded (t may then
// be partly written).
const char* TEX_READ(int fd, TTEXTURE& t, TEX_FIGURES& figures);

// Fills t with the 1 x 1 magenta texture that stands in for an absent or undecodable file.
void TEX_ABSENT(TTEXTURE& t);

// The texture folder under the working directory, as a relative path: looked in first.
constexpr const char* TEX_CWDFOLDER = "sprites";

// The texture file of a base name in folder: folder + "/" + name + ".bmp".
std::string TEX_PATH(const std::string& folder, const char* name);

// Loads <folder>/<name>.bmp into t and writes its report line, which starts with that path,
// for example "sprites/wA.bmp 384 div 3=128". An absent file gives TEX_ABSENT silently; one
// that cannot be opened, is too large or cannot be decoded gives TEX_ABSENT and one line on
// stderr. If why is given, it gets the reason the file could not be opened (empty when it
// was opened, or does not exist); if opened is given, it tells whether it was opened.
void LOADWALL(const char* name, TTEXTURE& t, const std::string& folder = TEX_CWDFOLDER,
              bool* opened = nullptr, std::string* why = nullptr);
