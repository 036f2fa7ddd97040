#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A capsule of a vehicle impact body.
struct CContainerCapsule___ {
    float capsuleLength = 0.0f;
    float capsuleRadius = 0.0f;

    static constexpr auto Fields() {
        return RecordFields<&CContainerCapsule___::capsuleLength, &CContainerCapsule___::capsuleRadius>();
    }
};

// Type id 161: the impact body of a vehicle, built from the first capsule.
class CComponentVehicleImpact : public TComponentData<CComponentVehicleImpact, 161> {
public:
    std::vector<CContainerCapsule___> capsules;

    static constexpr auto Fields() { return RecordFields<&CComponentVehicleImpact::capsules>(); }
};
