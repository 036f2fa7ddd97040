#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 4: the level splits in which the carrying zone exists.
class CComponentLevelSplit : public TComponentData<CComponentLevelSplit, 4> {
public:
    // Bit n: the zone exists in level split n
    int32_t splitMask = 0;

    static constexpr auto Fields() { return RecordFields<&CComponentLevelSplit::splitMask>(); }
};
