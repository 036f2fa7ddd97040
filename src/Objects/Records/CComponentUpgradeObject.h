#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 115: a weapon-upgrade pick-up.
class CComponentUpgradeObject : public TComponentData<CComponentUpgradeObject, 115> {
public:
    int32_t value1 = 0;
    float value2 = 0.0f;
    vantor::core::stringc name;

    static constexpr auto Fields() {
        using C = CComponentUpgradeObject;
        return RecordFields<&C::value1, &C::value2, &C::name>();
    }
};
