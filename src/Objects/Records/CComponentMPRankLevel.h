#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// The rank of one multiplayer level.
struct CContainerRank {
    // Text key of the rank's name
    vantor::core::stringc nameKey;
    // Animation index offset of the rank's icon
    int32_t iconOffset = 0;

    static constexpr auto Fields() { return RecordFields<&CContainerRank::nameKey, &CContainerRank::iconOffset>(); }
};

// Type id 133: the ranks (template 2585), entry k for multiplayer level k + 1.
class CComponentMPRankLevel : public TComponentData<CComponentMPRankLevel, 133> {
public:
    std::vector<CContainerRank> ranks;

    static constexpr auto Fields() { return RecordFields<&CComponentMPRankLevel::ranks>(); }
};
