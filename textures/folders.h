// Texture folders: the viewer's own data folder, found from the path of the running
// executable, for a viewer started where the working directory has no sprites/.
#pragma once

#include <string>

// The running executable's own path, links resolved (Linux: /proc/self/exe), or "" where
// it cannot be learned.
std::string SPR_SELFPATH();

// The viewer's own texture folder for an executable at exe (an absolute path, links
// resolved), or "" when it has none:
// - the executable the build made, at its build path: the source tree's sprites/;
// - any other executable that lies in <prefix>/bin, where <prefix>/share/gridcaster/sprites
//   exists: that folder (an installed viewer, also after its prefix was moved as a whole);
// - otherwise none (a copied binary, the tests' own programs).
// An executable that is not the build's own never gets the source tree.
std::string SPR_DATAFOLDER(const std::string& exe);
