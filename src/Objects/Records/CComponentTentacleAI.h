#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 66: a tentacle.
class CComponentTentacleAI : public TComponentData<CComponentTentacleAI, 66> {
public:
    // World units the tentacle grows per second.
    float growthSpeed = 0.0f;
    // The nodes of a segment's model where it begins and where it ends (and the next segment is placed).
    vantor::core::stringc segmentStartNode;
    vantor::core::stringc segmentEndNode;

    static constexpr auto Fields() {
        using C = CComponentTentacleAI;
        return RecordFields<&C::growthSpeed, &C::segmentStartNode, &C::segmentEndNode>();
    }
};
