#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 77: a static NPC.
class CComponentNPCStatic : public TComponentData<CComponentNPCStatic, 77> {
public:
    // Its object pool gets a reference when the data is created
    int32_t poolTemplateId = 0;
    vantor::core::stringc name1;
    vantor::core::stringc name2;
    std::array<float, 3> values{};
    float value = 0.0f;
    bool flag = false;

    static constexpr auto Fields() {
        using C = CComponentNPCStatic;
        return RecordFields<&C::poolTemplateId, &C::name1, &C::name2, &C::values, &C::value, &C::flag>();
    }
};
