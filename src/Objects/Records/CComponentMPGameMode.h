#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 121: the game modes in which an object exists.
class CComponentMPGameMode : public TComponentData<CComponentMPGameMode, 121> {
public:
    // Bits 1 to 7 stand for game modes 0, 1, 2, 5, 3, 4, 6
    int32_t modeMask = 0;

    static constexpr auto Fields() { return RecordFields<&CComponentMPGameMode::modeMask>(); }
};
