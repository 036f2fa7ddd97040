#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// An object linked to the owner.
struct CContainerObject {
    // Taken from the object pool of that template; -1 for none
    int32_t templateId = 0;
    // The owner's scene node to which it is attached; the owner's root node when none bears the name
    vantor::core::stringc attachNodeName;
    // Spawned when the owner's scene node loads
    bool spawnOnLoad = false;
    // Lives with the owner's scene node; others are made once at Init in a multiplayer session
    bool boundToNode = false;

    static constexpr auto Fields() {
        using C = CContainerObject;
        return RecordFields<&C::templateId, &C::attachNodeName, &C::spawnOnLoad, &C::boundToNode>();
    }
};

// Type id 145: the objects linked to the owner.
class CComponentLinkedObjects : public TComponentData<CComponentLinkedObjects, 145> {
public:
    std::vector<CContainerObject> objects;

    static constexpr auto Fields() { return RecordFields<&CComponentLinkedObjects::objects>(); }
};
