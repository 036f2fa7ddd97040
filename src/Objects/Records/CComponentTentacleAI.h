#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 66: a tentacle.
class CComponentTentacleAI : public TComponentData<CComponentTentacleAI, 66> {
public:
    // Per second: a running value advances by elapsed ms * rate / 1000
    float rate = 0.0f;
    vantor::core::stringc name1;
    vantor::core::stringc name2;

    static constexpr auto Fields() {
        using C = CComponentTentacleAI;
        return RecordFields<&C::rate, &C::name1, &C::name2>();
    }
};
