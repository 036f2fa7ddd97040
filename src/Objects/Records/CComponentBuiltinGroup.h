/*
 * Holds two flags for a group, one byte each with flag1 first, both false until a record is read.
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 181: a group (2 bytes).
class CComponentBuiltinGroup : public TComponentData<CComponentBuiltinGroup, 181> {
public:
    bool flag1 = false;
    bool flag2 = false;

    static constexpr auto Fields() {
        return RecordFields<&CComponentBuiltinGroup::flag1, &CComponentBuiltinGroup::flag2>();
    }
};
