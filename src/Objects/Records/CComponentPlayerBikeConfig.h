#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 48: the player's bike settings.
class CComponentPlayerBikeConfig : public TComponentData<CComponentPlayerBikeConfig, 48> {
public:
    std::array<float, 7> values1{};
    int32_t value = 0;
    std::array<float, 2> values2{};

    static constexpr auto Fields() {
        using C = CComponentPlayerBikeConfig;
        return RecordFields<&C::values1, &C::value, &C::values2>();
    }
};
