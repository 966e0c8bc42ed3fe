// Texture bank: one texture per wall letter as loaded, and a darkened copy of each,
// filled once at start-up.
#pragma once

#include "textures/texture.h"

#include <string>

constexpr int SPR_LETTERS = 26;

// SPR_WT[shade][letter - 'A']: shade 0 as loaded (in the screen's pixel format), shade 1
// darkened (walls met across a y grid line). Both shades of a letter have the same W and H.
extern TTEXTURE SPR_WT[2][SPR_LETTERS];

// Fills dark with a copy of t whose used pixels have their three channels halved, rounding
// down, and the top byte cleared. Pixels outside W x H are copied unchanged. dark may be t.
void DARKWALL(const TTEXTURE& t, TTEXTURE& dark);

// Loads wA.bmp ... wZ.bmp in alphabetical order into the bank, each put through the
// screen's pixel format, with their dark copies, each record written once in place. A
// termination signal ends the loading early: the letters not reached yet get the magenta
// stand-in. The files come from sprites/ under the working directory whenever anything of
// that name exists there, and otherwise from the viewer's own data folder (SPR_DATAFOLDER
// of the running executable), when it has one. Report lines start with each file's path.
// If no file could be loaded, one note on stderr says why and names every folder tried, a
// sprites that is no folder, and a data folder passed over because sprites exists.
void LOADWALLS();

// LOADWALLS with the data folder given ("" for none).
void SPR_LOADBANK(const std::string& dataFolder);
