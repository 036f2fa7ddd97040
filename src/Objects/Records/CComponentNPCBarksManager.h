#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// An NPC kind of a bark group.
struct CContainerNPCType {
    int32_t kind = 0;

    static constexpr auto Fields() { return RecordFields<&CContainerNPCType::kind>(); }
};

// A sound of a bark event.
struct CContainerSound__________ {
    vantor::core::stringc sound;

    static constexpr auto Fields() { return RecordFields<&CContainerSound__________::sound>(); }
};

// A bark event.
struct CContainerEvent {
    int32_t value1 = 0;
    float value2 = 0.0f;
    std::vector<CContainerSound__________> sounds;

    static constexpr auto Fields() {
        using C = CContainerEvent;
        return RecordFields<&C::value1, &C::value2, &C::sounds>();
    }
};

// A bark group.
struct CContainerGroup {
    std::vector<CContainerNPCType> npcTypes;
    std::vector<CContainerEvent> events;

    static constexpr auto Fields() { return RecordFields<&CContainerGroup::npcTypes, &CContainerGroup::events>(); }
};

// Type id 165: the NPC barks (template 2603).
class CComponentNPCBarksManager : public TComponentData<CComponentNPCBarksManager, 165> {
public:
    // Seconds
    float interval1 = 0.0f;
    // Seconds
    float interval2 = 0.0f;
    std::vector<CContainerGroup> groups;

    static constexpr auto Fields() {
        using C = CComponentNPCBarksManager;
        return RecordFields<&C::interval1, &C::interval2, &C::groups>();
    }
};
