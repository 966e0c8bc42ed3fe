// Where the last frame's rays met their walls: one end point per column, read from the ray
// records, for the web page's map of the rays and the tests that compare it with the desktop.
#pragma once

#include "render/raycast.h"

// Fills ends with the end points of the last frame's 400 rays, column 0 first, each as x then
// y in cell units: the point on the face of the wall cell where the ray crossed into it. The
// coordinate across that face is the face's grid line itself; the one along it is the
// camera's plus perpDist times the ray direction, the very sum from which the column's
// texture column is taken. Returns false, leaving ends as it was, before any frame was cast.
// Reads the camera's position, which stays as the frame was cast until the next frame step.
bool RC_ENDPOINTS(float ends[2 * RC_COLUMNS]);
