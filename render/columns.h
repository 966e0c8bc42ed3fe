// Column drawing: the frame's 400 columns planned, their depths recorded, the rows that are
// ceiling or floor in every column filled whole, and the rest drawn in tiles of sixteen.
#pragma once

#include "render/depth.h"
#include "render/plan.h"
#include "render/raycast.h"
#include "render/tiles.h"

// Draws all 400 columns of the frame from its rays (column 0 first), seen from (posX,
// posY), each tile of sixteen columns through tile; sets their depths and the frame's
// largest distance. The pixels and depths are those DRAW_COLUMN gives column by column.
void DRAW_COLUMNS(const RC_RAY* rays, float posX, float posY, COL_TILEFN tile);
