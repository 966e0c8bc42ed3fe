// World map: builds the bordered grid with the void block and the lettered enclosure,
// and sets the ceiling and floor colours.
#include "world/map.h"

uint8_t MAP_CGRID[MAP_SIZE][MAP_SIZE] = {};
uint32_t MAP_CC = 0;
uint32_t MAP_FC = 0;

void DEFMAP() {
    for (int x = 0; x < MAP_SIZE; ++x) {
        for (int y = 0; y < MAP_SIZE; ++y) {
            bool border = x == 0 || y == 0 || x == MAP_SIZE - 1 || y == MAP_SIZE - 1;
            MAP_CGRID[x][y] = border ? 'A' : ' ';
        }
    }
    MAP_CC = 0x00000000; // black
    MAP_FC = 0xFFFFFFFF; // white
    MAP_CGRID[3][1] = '[';
    // Three sides of an 11 x 11 square; the side y = 20 stays open between its corners.
    for (int x = 10; x <= 20; ++x) {
        for (int y = 10; y <= 20; ++y) {
            if (x == 10 || y == 10 || x == 20) {
                MAP_CGRID[x][y] = static_cast<uint8_t>(65 + (x * y) % 26);
            }
        }
    }
}
