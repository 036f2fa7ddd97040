#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 76: the per-object configuration of a soldier NPC (type 75).
class CComponentNPC_Config : public TComponentData<CComponentNPC_Config, 76> {
public:
    // Classes 2 and 3 have special barks and ranges.
    int32_t npcClass = 0;
    int32_t grenades = 0;
    bool startImmobile = false;
    bool startCrouched = false;
    bool canUseMachineGuns = false;
    bool startCloaked = false;

    static constexpr auto Fields() {
        using C = CComponentNPC_Config;
        return RecordFields<&C::npcClass, &C::grenades, &C::startImmobile, &C::startCrouched, &C::canUseMachineGuns,
                            &C::startCloaked>();
    }
};
