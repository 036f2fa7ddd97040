#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 104: a damage emitter (13 bytes).
class CComponentDamageEmitter : public TComponentData<CComponentDamageEmitter, 104> {
public:
    // Damage per second of activity
    int32_t damageRate = 0;
    // Radius of each explosion event posted
    float radius = 0.0f;
    // Milliseconds of activity after the "activate" command
    int32_t duration = 0;
    // The last int of the posted event: 1 when true, -1 when false
    bool positive = false;

    static constexpr auto Fields() {
        using C = CComponentDamageEmitter;
        return RecordFields<&C::damageRate, &C::radius, &C::duration, &C::positive>();
    }
};
