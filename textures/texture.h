// Wall texture record and loading: opens one file, has the build's decoder (SDL's on the
// desktop, our own where SDL has none and on the web) crop it to 128 x 128, and reports it.
#pragma once

#include <cstdint>
#include <string>

constexpr int TEX_SIZE = 128;

// What the textures say and learn through the program around them, handed to them at
// start-up (TEX_SETSINK). Until one is handed, report lines go to standard output and
// diagnostics to standard error as they are, no stop comes and texels stay as loaded.
struct TEX_SINK {
    // A report line, or a diagnostic line; each without its line break.
    void (*report)(const char* line);
    void (*error)(const char* line);
    // Whether a termination signal has come: the loading then stops early.
    bool (*stopped)();
    // A colour, red * 65536 + green * 256 + blue, as the screen's pixel.
    uint32_t (*pixel)(uint32_t rgb);
};

// The sink in use, read by the loading and the bank; written only by TEX_SETSINK.
extern TEX_SINK TEX_OUT;

// Hands the textures the sink they use from now on.
void TEX_SETSINK(const TEX_SINK& sink);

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

// The reason a decoder gives once TEX_OUT.stopped() tells it to stop: it looks as it goes,
// so that a quit during the loading takes effect inside a file's decoding too.
constexpr const char* TEX_STOPPED = "loading stopped by a quit signal";

// Opens the texture file at path for reading; nothing is read. Returns its descriptor, or
// -1 with why left empty when nothing of that name exists, or -1 with the reason why an
// existing name cannot be opened as a file (a dangling or looping link, no permission, too
// many open files, not a regular file).
int EXISTFILE(const char* path, std::string& why);

// The figures of a texture file's report line, as SDL gives them on the desktop: bytes per
// row, bytes per pixel and width of the decoded image.
struct TEX_FIGURES {
    int PITCH;
    int BPP;
    int W;
};

// Decodes the texture file open on fd (closed here) into t, each pixel of its top-left
// 128 x 128 as red * 65536 + green * 256 + blue and the unused rest zero, and gives its report
// figures. Returns nullptr, or the reason it cannot be decoded (t may then be partly
// written). The build's own decoding: on the desktop SDL's, or ours where SDL has no pixel
// format for the file (textures/texture_sdl.cpp); on the web ours alone
// (textures/texture_web.cpp). Both give the same texels and figures, or refuse.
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
