/*
 * Plain data of type 50: five strings, a float and an integer. Fields() lists the array as one
 * entry, so three entries cover seven values.
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 50: the player's car mode.
class CComponentPlayerCarComponent : public TComponentData<CComponentPlayerCarComponent, 50> {
public:
    std::array<vantor::core::stringc, 5> names;
    float value1 = 0.0f;
    int32_t value2 = 0;

    static constexpr auto Fields() {
        using C = CComponentPlayerCarComponent;
        return RecordFields<&C::names, &C::value1, &C::value2>();
    }
};
