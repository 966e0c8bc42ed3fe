// Texture bank: loads the 26 wall textures in alphabetical order and darkens a copy
// of each for walls met on the y axis.
#include "textures/bank.h"

#include "textures/folders.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

TTEXTURE SPR_WT[2][SPR_LETTERS];

void DARKWALL(const TTEXTURE& t, TTEXTURE& dark) {
    const int w = t.W, h = t.H;
    dark.W = t.W;
    dark.H = t.H;
    for (int x = 0; x < TEX_SIZE; ++x) {
        for (int y = 0; y < TEX_SIZE; ++y) {
            const uint32_t p = t.PIX[x][y];
            dark.PIX[x][y] = x < w && y < h ? (p >> 1) & 0x7F7F7F : p;
        }
    }
}

namespace {

// Why none of the textures could be loaded from folder, for the note that says so: every
// name absent, the folder itself out of reach, or the first reason a file could not be
// opened. A data folder is only looked in when there is no sprites/ under the working
// directory, and the note says that too.
std::string SPR_NONEWHY(const std::string& folder, const std::string& firstName,
                        const std::string& firstWhy) {
    const bool inCwd = folder == TEX_CWDFOLDER;
    if (firstWhy.empty()) {
        if (inCwd) {
            return "no wall textures found: expected sprites/wA.bmp ... sprites/wZ.bmp under "
                   "the working directory";
        }
        return "no wall textures found: expected wA.bmp ... wZ.bmp in sprites/ under the "
               "working directory or in " +
               folder + "/";
    }
    const std::string tried = inCwd ? "" : "no sprites/ under the working directory, and ";
    if (access(folder.c_str(), R_OK | X_OK) != 0) {
        return "no wall textures loaded: " + tried + folder +
               "/ cannot be read: " + std::strerror(errno);
    }
    return "no wall textures loaded: " + tried + "opening " + firstName + " failed: " + firstWhy;
}

// Puts each used texel of t through the screen's pixel format, so that the column drawing
// can copy texels into the screen as they are.
void SPR_SCREENFORMAT(TTEXTURE& t) {
    for (int x = 0; x < t.W; ++x) {
        for (int y = 0; y < t.H; ++y) t.PIX[x][y] = TEX_OUT.pixel(t.PIX[x][y]);
    }
}

} // namespace

void LOADWALLS() {
    SPR_LOADBANK(SPR_DATAFOLDER(SPR_SELFPATH()));
}

void SPR_LOADBANK(const std::string& dataFolder) {
    // Anything named sprites in the working directory is used as it is, a regular file or a
    // dangling link too (each letter is then absent or cannot be opened, and the note says
    // so); only where nothing of that name exists is the data folder looked in.
    struct stat info {};
    const bool inCwd = dataFolder.empty() || lstat(TEX_CWDFOLDER, &info) == 0 || errno != ENOENT;
    const std::string folder = inCwd ? TEX_CWDFOLDER : dataFolder;
    int found = 0;
    std::string firstName, firstWhy;
    for (int letter = 0; letter < SPR_LETTERS; ++letter) {
        if (TEX_OUT.stopped()) {
            TEX_ABSENT(SPR_WT[0][letter]);
            DARKWALL(SPR_WT[0][letter], SPR_WT[1][letter]);
            continue;
        }
        std::string name = "w";
        name += static_cast<char>('A' + letter);
        bool opened = false;
        std::string why;
        LOADWALL(name.c_str(), SPR_WT[0][letter], folder, &opened, &why);
        SPR_SCREENFORMAT(SPR_WT[0][letter]);
        if (opened) ++found;
        if (firstWhy.empty() && !why.empty()) {
            firstName = TEX_PATH(folder, name.c_str());
            firstWhy = why;
        }
        DARKWALL(SPR_WT[0][letter], SPR_WT[1][letter]);
    }
    if (found == 0 && !TEX_OUT.stopped()) {
        TEX_OUT.error(SPR_NONEWHY(folder, firstName, firstWhy).c_str());
    }
}
