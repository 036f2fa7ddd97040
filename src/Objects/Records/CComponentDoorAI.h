#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 97: a sliding door; its zone link is the separate type-114 record.
class CComponentDoorAI : public TComponentData<CComponentDoorAI, 97> {
public:
    float triggerRadius = 0.0f;
    // Shown while the door is unlocked
    vantor::core::stringc unlockedNode;
    // Shown while the door is locked
    vantor::core::stringc lockedNode;
    // Kept, not used by the door
    vantor::core::stringc thirdNode;

    static constexpr auto Fields() {
        using C = CComponentDoorAI;
        return RecordFields<&C::triggerRadius, &C::unlockedNode, &C::lockedNode, &C::thirdNode>();
    }
};
