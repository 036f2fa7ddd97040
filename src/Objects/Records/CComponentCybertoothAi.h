#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 87: the cybertooth AI.
class CComponentCybertoothAi : public TComponentData<CComponentCybertoothAi, 87> {
public:
    std::array<float, 6> values1{};
    int32_t value = 0;
    std::array<float, 26> values2{};
    bool flag1 = false;
    bool flag2 = false;

    static constexpr auto Fields() {
        using C = CComponentCybertoothAi;
        return RecordFields<&C::values1, &C::value, &C::values2, &C::flag1, &C::flag2>();
    }
};
