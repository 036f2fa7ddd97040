#pragma once

#include "Objects/SColTriGroup.h"

#include <string>
#include <vector>

// Writes ".col" collision-mesh files in the format the collision component reads: an optional "DICT"
// header (with dictionary set; strings inline otherwise), the group count and per group its name, its
// triangle count and each triangle's nine floats and surface type byte.
std::string WriteCollisionMesh(const std::vector<SColTriGroup>& groups, bool dictionary = false);

// A group of axis-aligned quads, two triangles each, all of one surface type: a floor of the given half
// size at height z, centred on the origin (a small fixture that rays can hit).
SColTriGroup MakeFloorGroup(const std::string& name, float halfSize, float z, int8_t surfaceType);
