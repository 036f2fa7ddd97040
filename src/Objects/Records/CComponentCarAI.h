#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 95: a car AI's crew and nodes. An armed car takes a gun and a gunner from these templates' pools (whose
// pools gain a user when the record is read, the gun's first).
class CComponentCarAI : public TComponentData<CComponentCarAI, 95> {
public:
    int32_t gunnerTemplateId = 0;
    int32_t gunTemplateId = 0;
    // The node of the car's scene node that carries the gun.
    vantor::core::stringc mountNodeName;
    // A node of the car's scene node hidden while the car lives and shown once it is destroyed.
    vantor::core::stringc destroyedNodeName;

    static constexpr auto Fields() {
        using C = CComponentCarAI;
        return RecordFields<&C::gunnerTemplateId, &C::gunTemplateId, &C::mountNodeName, &C::destroyedNodeName>();
    }
};
