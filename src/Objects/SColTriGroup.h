#pragma once

#include "vantor/core/triangle3d.h"

#include <cstdint>
#include <string>
#include <vector>

// One group of an object's collision mesh (".col" file): triangles in the object's local space that
// follow the scene node of the group's name, each with its surface type.
struct SColTriGroup {
    std::string name;
    std::vector<vantor::core::triangle3df> triangles;
    // One per triangle, as the file gave it.
    std::vector<int8_t> surfaceTypes;
    // Triangles of surface type 18 or 19, which shots pass through.
    int32_t shootThroughCount = 0;
};
