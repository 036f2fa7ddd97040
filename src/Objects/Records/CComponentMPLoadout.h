#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// A perk of the multiplayer loadout.
struct CContainerPerks {
    vantor::core::stringc perk;

    static constexpr auto Fields() { return RecordFields<&CContainerPerks::perk>(); }
};

// Type id 58: the multiplayer loadout settings (template 1003).
class CComponentMPLoadout : public TComponentData<CComponentMPLoadout, 58> {
public:
    // The perk parameters f0 to f14 (what each perk reads is told where it is used).
    std::array<float, 15> values1{};
    // Perk 10: how long its damage over time runs (ms).
    int32_t damageOverTimeDurationMs = 0;
    // Perk 11: the extra damage (percent) of a hit from behind.
    int32_t behindBonusPercent = 0;
    // Perk 10: the damage over time dealt per second.
    float damageOverTimeRate = 0.0f;
    // The parameters i0 to i3; i1 is how long perk 13's timed effect runs (ms).
    std::array<int32_t, 4> values2{};
    static constexpr size_t kTimedEffectDurationValue = 1;
    // Perk 12: the health per second it gives back to the player's vehicle and the object it drives (f14).
    static constexpr size_t kRegenerationRateValue = 14;
    std::vector<CContainerPerks> perks;
    int32_t value4 = 0;
    int32_t value5 = 0;
    float value6 = 0.0f;
    std::array<int32_t, 4> values3{};

    static constexpr auto Fields() {
        using C = CComponentMPLoadout;
        return RecordFields<&C::values1, &C::damageOverTimeDurationMs, &C::behindBonusPercent,
                            &C::damageOverTimeRate, &C::values2, &C::perks, &C::value4,
                            &C::value5, &C::value6, &C::values3>();
    }
};
