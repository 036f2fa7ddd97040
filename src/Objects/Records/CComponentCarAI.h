#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 95: a car AI.
class CComponentCarAI : public TComponentData<CComponentCarAI, 95> {
public:
    // Objects used by the car AI; their pools get a reference
    int32_t templateId1 = 0;
    int32_t templateId2 = 0;
    vantor::core::stringc name1;
    vantor::core::stringc name2;

    static constexpr auto Fields() {
        using C = CComponentCarAI;
        return RecordFields<&C::templateId1, &C::templateId2, &C::name1, &C::name2>();
    }
};
