#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A killchain definition; entry k belongs to killchain slot k.
struct CContainerPowers__ {
    int32_t value1 = 0;
    // The player's killchain counter activates it at this value
    int32_t threshold = 0;
    // A positive duration ends the killchain when it runs out
    int32_t durationSeconds = 0;
    // Kept in the killchain's running state
    int32_t value4 = 0;
    // Text key of the message shown when it becomes active
    vantor::core::stringc messageKey;
    // The announcement
    vantor::core::stringc sound;

    static constexpr auto Fields() {
        using C = CContainerPowers__;
        return RecordFields<&C::value1, &C::threshold, &C::durationSeconds, &C::value4, &C::messageKey, &C::sound>();
    }
};

// Type id 157: the killchain definitions; the killchains behaviour activates them only with exactly four entries.
class CComponentMPKillchains : public TComponentData<CComponentMPKillchains, 157> {
public:
    std::vector<CContainerPowers__> killchains;

    static constexpr auto Fields() { return RecordFields<&CComponentMPKillchains::killchains>(); }
};
