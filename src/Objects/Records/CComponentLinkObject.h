#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 23: the object the owner rides on.
class CComponentLinkObject : public TComponentData<CComponentLinkObject, 23> {
public:
    // Id of the object ridden on; negative for none
    int32_t linkTargetId = -1;

    static constexpr auto Fields() { return RecordFields<&CComponentLinkObject::linkTargetId>(); }
};
