// Column drawing: the frame's 400 planned columns drawn, the rows that are ceiling or floor
// in every column filled whole, and the rest drawn in tiles of sixteen.
#pragma once

#include "render/depth.h"
#include "render/plan.h"
#include "render/raycast.h"
#include "render/tiles.h"

// Draws all 400 columns of the frame from their plans (column 0 first), each tile of
// sixteen columns through tile; advances each plan's texPos past its wall rows. The pixels
// are those DRAW_COLUMN gives column by column.
void DRAW_COLUMNS(COL_SPAN* span, COL_TILEFN tile);
