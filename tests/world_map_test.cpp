// Tests of the world map: the cells DEFMAP lays out (border, interior, void block, lettered
// enclosure) and the set of characters that stop a ray.
#include "world/map.h"

#include <gtest/gtest.h>

namespace {

// One probe of the grid: x is the first index into MAP_CGRID and y the second, and what only
// labels a failure.
struct CELL_CASE {
    int x;
    int y;
    char expected;
    const char* what;
};

// Enclosure walls are lettered 'A' + x * y mod 26, so cell 10, 15 gives 150 mod 26 = 20, a 'U'.
// The corners at y = 20 are still walls because they belong to the sides x = 10 and x = 20.
TEST(WorldMap, CellsAfterDefmap) {
    DEFMAP();
    const CELL_CASE cases[] = {
        {0, 0, 'A', "border corner"},
        {0, 37, 'A', "border x = 0"},
        {65, 65, 'A', "border corner"},
        {12, 0, 'A', "border y = 0"},
        {65, 30, 'A', "border x = 65"},
        {30, 65, 'A', "border y = 65"},
        {1, 1, ' ', "camera's start cell"},
        {2, 1, ' ', "between the start and the void block"},
        {64, 64, ' ', "far interior corner"},
        {3, 1, '[', "void block"},
        {10, 10, 'W', "enclosure corner, 100 mod 26 = 22"},
        {10, 20, 'S', "enclosure corner, 200 mod 26 = 18"},
        {15, 10, 'U', "side y = 10, 150 mod 26 = 20"},
        {10, 15, 'U', "side x = 10, 150 mod 26 = 20"},
        {20, 15, 'O', "side x = 20, 300 mod 26 = 14"},
        {20, 20, 'K', "enclosure corner, 400 mod 26 = 10"},
        {11, 10, 'G', "side y = 10, 110 mod 26 = 6"},
        {15, 20, ' ', "open side y = 20"},
        {11, 20, ' ', "open side next to its corner"},
        {19, 20, ' ', "open side next to its corner"},
        {15, 15, ' ', "inside the enclosure"},
        {9, 15, ' ', "outside the enclosure"},
        {21, 15, ' ', "outside the enclosure"},
    };
    for (const CELL_CASE& c : cases) {
        EXPECT_EQ(static_cast<char>(MAP_CGRID[c.x][c.y]), c.expected)
            << "[" << c.x << "][" << c.y << "] " << c.what;
    }
    EXPECT_EQ(MAP_CC, 0x00000000u);
    EXPECT_EQ(MAP_FC, 0xFFFFFFFFu);
}

// Complements the chosen cells above: a stray wall anywhere inside the border changes the count.
// Corners count once, so side y = 10 gives 11 cells and the other two 10 each.
TEST(WorldMap, WholeGridIsOpenApartFromItsWalls) {
    DEFMAP();
    int walls = 0;
    for (int x = 0; x < MAP_SIZE; ++x) {
        for (int y = 0; y < MAP_SIZE; ++y) {
            const uint8_t cell = MAP_CGRID[x][y];
            const bool border = x == 0 || y == 0 || x == 65 || y == 65;
            if (border) {
                EXPECT_EQ(cell, 'A') << x << "," << y;
            } else if (cell != ' ') {
                // An interior cell that is not a space must also stop a ray.
                ++walls;
                EXPECT_TRUE(MAP_BWALLS[cell]) << x << "," << y;
            }
        }
    }
    // The void block and the three sides of the enclosure: 11 + 10 + 10 cells.
    EXPECT_EQ(walls, 1 + 31);
}

// '[' is 91, right after 'Z' at 90, so letters and void block form one unbroken range; the space,
// 32, stays outside it.
TEST(WorldMap, WallSetIsExactlyAThroughBracket) {
    // An int counter can reach 256 and end the loop; a uint8_t would wrap from 255 to 0.
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(MAP_BWALLS[code], code >= 65 && code <= 91) << "code " << code;
    }
}

} // namespace
