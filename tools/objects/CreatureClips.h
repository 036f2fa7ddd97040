#pragma once

// The clip database of a walking creature for tests and the sample bundle: one clip per named row, one after the
// other, and the tracks of its root-motion node, which stands still at its height except in the clips that carry it
// forward (along +y, the creature's ahead); it never turns.
#include "tools/bdae/AnimationDatabase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// A clip of the rows and how far it carries the root forward.
struct SCreatureStride {
    std::string clip;
    float step = 0.0f;
};

SAnimationDescription CreatureClips(const std::vector<std::string>& names, int32_t clipMs, const char* rootNode,
                                    float rootHeight, const std::vector<SCreatureStride>& strides);

} // namespace tools
