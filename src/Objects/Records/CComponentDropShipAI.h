#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 159: the drop ship.
class CComponentDropShipAI : public TComponentData<CComponentDropShipAI, 159> {
public:
    // The object it brings; its pool gets a reference
    int32_t templateId = 0;
    // A scene node of the ship
    vantor::core::stringc node;
    std::array<float, 3> values1{};
    // Degrees either side of its rest direction
    float maxYaw = 0.0f;
    // Degrees per second
    float turnRate = 0.0f;
    // Seconds
    float delay = 0.0f;
    std::array<float, 2> values2{};
    vantor::core::stringc name;

    static constexpr auto Fields() {
        using C = CComponentDropShipAI;
        return RecordFields<&C::templateId, &C::node, &C::values1, &C::maxYaw, &C::turnRate, &C::delay, &C::values2,
                            &C::name>();
    }
};
