#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 52: the player in a mech: its cockpit, its weapon's spread, the share of hits it keeps, its
// walker's tuning and its speed.
class CComponentPlayerMechComponent : public TComponentData<CComponentPlayerMechComponent, 52> {
public:
    int32_t cockpitTemplateId = 0;
    float spreadMax = 0.0f;
    // Per second while a fire mode fires
    float spreadRiseRate = 0.0f;
    // Per second of a frame in which a trigger is released
    float spreadFallStep = 0.0f;
    // Share of each hit the mech keeps (0..1)
    float damageTakenFactor = 0.0f;
    // The mech walker's tuning values, in the walker's order
    std::array<float, 11> controllerParams{};
    // World units per millisecond
    float moveSpeed = 0.0f;

    static constexpr auto Fields() {
        using C = CComponentPlayerMechComponent;
        return RecordFields<&C::cockpitTemplateId, &C::spreadMax, &C::spreadRiseRate, &C::spreadFallStep,
                            &C::damageTakenFactor, &C::controllerParams, &C::moveSpeed>();
    }
};
