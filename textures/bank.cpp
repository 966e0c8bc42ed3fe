// Texture bank: loads the 26 wall textures in alphabetical order and darkens a copy
// of each for walls met on the y axis.
#include "textures/bank.h"

#include "app/console.h"

#include <string>

TTEXTURE SPR_WT[2][SPR_LETTERS];

TTEXTURE DARKWALL(TTEXTURE t) {
    for (int x = 0; x < t.W; ++x) {
        for (int y = 0; y < t.H; ++y) t.PIX[x][y] = (t.PIX[x][y] >> 1) & 0x7F7F7F;
    }
    return t;
}

void LOADWALLS() {
    int found = 0;
    for (int letter = 0; letter < SPR_LETTERS; ++letter) {
        std::string name = "w";
        name += static_cast<char>('A' + letter);
        bool opened = false;
        TTEXTURE loaded = LOADWALL(name.c_str(), &opened);
        if (opened) ++found;
        SPR_WT[0][letter] = loaded;
        SPR_WT[1][letter] = DARKWALL(loaded);
    }
    if (found == 0) {
        CON_ERRORLN("no wall textures found: expected sprites/wA.bmp ... sprites/wZ.bmp "
                    "under the working directory");
    }
}
