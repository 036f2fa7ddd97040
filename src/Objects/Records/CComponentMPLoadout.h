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
    std::array<float, 15> values1{};
    int32_t value1 = 0;
    int32_t value2 = 0;
    float value3 = 0.0f;
    std::array<int32_t, 4> values2{};
    std::vector<CContainerPerks> perks;
    int32_t value4 = 0;
    int32_t value5 = 0;
    float value6 = 0.0f;
    std::array<int32_t, 4> values3{};

    static constexpr auto Fields() {
        using C = CComponentMPLoadout;
        return RecordFields<&C::values1, &C::value1, &C::value2, &C::value3, &C::values2, &C::perks, &C::value4,
                            &C::value5, &C::value6, &C::values3>();
    }
};
