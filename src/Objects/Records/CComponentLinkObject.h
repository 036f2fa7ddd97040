#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 23: a linked object.
class CComponentLinkObject : public TComponentData<CComponentLinkObject, 23> {
public:
    int32_t value = 0;

    static constexpr auto Fields() { return RecordFields<&CComponentLinkObject::value>(); }
};
