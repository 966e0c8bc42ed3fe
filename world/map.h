// World map: the 66 x 66 grid of character cells, the set of characters that stop a ray,
// and the ceiling and floor colours.
#pragma once

#include <array>
#include <cstdint>

constexpr int MAP_SIZE = 66;

// Cell [x][y] covers the world square x .. x + 1, y .. y + 1. " " is open floor,
// "A" ... "Z" a wall with that letter's texture, "[" the void block.
extern uint8_t MAP_CGRID[MAP_SIZE][MAP_SIZE];

// Character codes that stop a ray: "A" (65) through "[" (91).
inline constexpr std::array<bool, 256> MAP_BWALLS = [] {
    std::array<bool, 256> set{};
    for (int code = 'A'; code <= '['; ++code) set[code] = true;
    return set;
}();

// Ceiling and floor colours, raw 32-bit pixel values.
extern uint32_t MAP_CC;
extern uint32_t MAP_FC;

// Builds the grid: a border of "A", an open interior, the void block at [3][1] and a
// three-sided enclosure of lettered walls from 10 to 20.
void DEFMAP();
