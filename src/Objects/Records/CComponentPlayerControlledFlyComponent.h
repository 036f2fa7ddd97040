/*
 * Plain data of type 53 with a single float as its whole content, zero until filled.
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 53: the player's controlled flight.
class CComponentPlayerControlledFlyComponent : public TComponentData<CComponentPlayerControlledFlyComponent, 53> {
public:
    float value = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CComponentPlayerControlledFlyComponent::value>(); }
};
