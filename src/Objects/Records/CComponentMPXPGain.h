#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 117: the XP of the multiplayer scoring events (template 2538, 140 bytes), addressed by position.
class CComponentMPXPGain : public TComponentData<CComponentMPXPGain, 117> {
public:
    std::array<int32_t, 35> xp{};

    static constexpr auto Fields() { return RecordFields<&CComponentMPXPGain::xp>(); }
};
