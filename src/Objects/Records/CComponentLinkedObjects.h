#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// An object linked to the owner.
struct CContainerObject {
    // Taken from the object pool of that template; -1 for none
    int32_t templateId = 0;
    // The owner's scene node to which it is attached
    vantor::core::stringc node;
    bool flag1 = false;
    bool flag2 = false;

    static constexpr auto Fields() {
        using C = CContainerObject;
        return RecordFields<&C::templateId, &C::node, &C::flag1, &C::flag2>();
    }
};

// Type id 145: the objects linked to the owner.
class CComponentLinkedObjects : public TComponentData<CComponentLinkedObjects, 145> {
public:
    std::vector<CContainerObject> objects;

    static constexpr auto Fields() { return RecordFields<&CComponentLinkedObjects::objects>(); }
};
