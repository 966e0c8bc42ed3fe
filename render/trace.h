// Ray trace of one screen column: the last frame's ray for that column cast again one step
// at a time, every figure of its march, its hit and its drawing kept, for the web page.
#pragma once

#include "world/map.h"

#include <cstddef>
#include <cstdint>

// The most grid lines a ray can cross: from a cell of the interior to the border, at most
// 64 in x and 64 in y.
constexpr int RC_TRACESTEPS = 2 * MAP_SIZE;

// One step of the march. Every field is 4 bytes, so that the page reads a step as eight
// words of the viewer's memory.
struct RC_TRACESTEP {
    // 0: sideDistX was the smaller, the ray crossed an x grid line; 1: sideDistY was, or
    // the two were equal (a tie steps in y), the ray crossed a y grid line.
    int32_t side;
    // Whether sideDistX and sideDistY were equal.
    int32_t tie;
    // The two side distances compared.
    float sideDistX;
    float sideDistY;
    // The side distance that grew, after the step.
    float sideDist;
    // The cell stepped into and its character.
    int32_t mapX;
    int32_t mapY;
    int32_t cell;
};
static_assert(sizeof(RC_TRACESTEP) == 8 * 4);

// A column's trace: the frame, the ray's set-up, its march, the hit and the column's drawing,
// each figure the very single-precision value the renderer computes. Every field is 4 bytes;
// the page reads them by their order.
struct RC_TRACE {
    // The frame: the camera's position, direction and plane, its cell.
    float posX, posY, dirX, dirY, planeX, planeY;
    int32_t mapX0, mapY0;
    // The column: c, its cameraX and ray direction; whether a zero component was replaced
    // by 0.00001; the squares a and b; the lengths between grid lines; the steps and the
    // first side distances.
    int32_t column;
    float cameraX, rayDirX, rayDirY;
    int32_t zeroX, zeroY;
    float a, b, deltaDistX, deltaDistY;
    int32_t stepX, stepY;
    float sideDistX, sideDistY;
    // The march: count steps, the last one into the wall cell.
    int32_t count;
    // The hit: the wall's character, cell and side; perpDist as its numerator over the ray
    // direction's component, before and after the clamp to 0.001.
    int32_t hit, mapX, mapY, side;
    float perpNum, perpRaw, perpDist;
    int32_t clamped;
    // The drawing. For the void block only depth, ceilEnd and wallEnd are set, the rest 0.
    int32_t lineH, lift, start, top, bottom;
    // Where the ray struck along the face (the sum, then its fraction).
    float wallSum, wallX;
    // The texture's size; its column before the mirror, whether mirrored, whether the
    // column had to be held inside the texture, the column used.
    int32_t W, H, texX0, mirrored, held, texX;
    // Texture rows per screen row and the texture row of the first wall row.
    float step, texPos;
    // The depth entry, whether the darkened copy is read (side 1), and the rows of the
    // plan: [0, ceilEnd) ceiling, [ceilEnd, wallEnd) wall, the rest floor.
    int32_t depth, darkened, ceilEnd, wallEnd;
    RC_TRACESTEP steps[RC_TRACESTEPS];
};

// Fills trace for screen column c (0 ... 399) of the last frame: the camera as it was cast
// (the state stays so until the next frame step), the ray's march and the drawing figures
// of the column's plan. Returns false, leaving trace as it was, for a column outside the
// screen or before any frame was cast. Costs nothing unless called.
bool RC_TRACECOLUMN(int c, RC_TRACE& trace);

// A field of a trace or of a step, for readers that take them by name: the page and the
// test tools. word is its place in 4-byte words from the record's start; real says whether
// it holds a single-precision float (else a 32-bit integer).
struct RC_TRACEFIELD {
    const char* name;
    int word;
    bool real;
};

// The fields of RC_TRACE before its steps, and those of RC_TRACESTEP, each in record order.
extern const RC_TRACEFIELD RC_TRACEFIELDS[];
extern const RC_TRACEFIELD RC_STEPFIELDS[];
constexpr int RC_TRACEWORDS = offsetof(RC_TRACE, steps) / 4;
constexpr int RC_STEPWORDS = sizeof(RC_TRACESTEP) / 4;
