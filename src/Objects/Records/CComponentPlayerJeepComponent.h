#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 47: the player's jeep mode (110 bytes).
class CComponentPlayerJeepComponent : public TComponentData<CComponentPlayerJeepComponent, 47> {
public:
    std::array<int32_t, 4> values1{};
    std::array<float, 4> values2{};
    bool flag1 = false;
    std::array<float, 9> values3{};
    bool flag2 = false;
    std::array<float, 10> values4{};

    static constexpr auto Fields() {
        using C = CComponentPlayerJeepComponent;
        return RecordFields<&C::values1, &C::values2, &C::flag1, &C::values3, &C::flag2, &C::values4>();
    }
};
