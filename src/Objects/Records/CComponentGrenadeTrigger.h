#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// One grenade entry of a grenade trigger; kept, not read by the trigger.
struct CContainerGrenadeData {
    int32_t value = 0;

    static constexpr auto Fields() { return RecordFields<&CContainerGrenadeData::value>(); }
};

// Type id 123: a level object whose named scene node hides when the session reports it triggered and
// shows again after a while.
class CComponentGrenadeTrigger : public TComponentData<CComponentGrenadeTrigger, 123> {
public:
    // Seconds after a trigger before the node shows again
    int32_t respawnSeconds = 0;
    // The scene node under the object's node that hides and shows
    vantor::core::stringc nodeName;
    std::vector<CContainerGrenadeData> grenades;

    static constexpr auto Fields() {
        using C = CComponentGrenadeTrigger;
        return RecordFields<&C::respawnSeconds, &C::nodeName, &C::grenades>();
    }
};
