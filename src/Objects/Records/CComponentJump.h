#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// One named pair of values of a jump record (read with the object; the jump never uses them).
struct CContainerJump {
    vantor::core::stringc name;
    float firstValue = 0.0f;
    float secondValue = 0.0f;

    static constexpr auto Fields() {
        return RecordFields<&CContainerJump::name, &CContainerJump::firstValue, &CContainerJump::secondValue>();
    }
};

// Type id 37: a curve follower's settings.
class CComponentJump : public TComponentData<CComponentJump, 37> {
public:
    std::vector<CContainerJump> values;

    static constexpr auto Fields() { return RecordFields<&CComponentJump::values>(); }
};
