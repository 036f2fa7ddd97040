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

// The level pieces the cars drive on, each triangle facing inward or up (the winding that the collision file
// keeps): a ramp of the given half width rising from the origin's line (y = 0, z = 0) to height rise at y = length;
// four walls of the given height standing on z = 0 around the square of the given half size; and a flat grid of
// columns x rows quads (two triangles each) over [-halfX, halfX] x [-halfY, halfY] at height z.
SColTriGroup MakeRampGroup(const std::string& name, float halfWidth, float length, float rise, int8_t surfaceType);
SColTriGroup MakeWallsGroup(const std::string& name, float halfSize, float height, int8_t surfaceType);
SColTriGroup MakeGridGroup(const std::string& name, float halfX, float halfY, int columns, int rows, float z,
                           int8_t surfaceType);

// The group with each triangle also wound the other way round (and its surface type repeated). The physics world's
// rays pass over faces seen from their backs, and its level meshes turn the file's winding round, so a piece wound
// for the cars is met by the world's rays only from below: with both windings rays meet it from either side.
SColTriGroup WithBothWindings(SColTriGroup group);
