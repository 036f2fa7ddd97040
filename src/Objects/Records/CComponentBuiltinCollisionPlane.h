/*
 * Holds a collision plane as two floats followed by two ints, zero until a record is read.
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 176: a collision plane (16 bytes).
class CComponentBuiltinCollisionPlane : public TComponentData<CComponentBuiltinCollisionPlane, 176> {
public:
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    int32_t value1 = 0;
    int32_t value2 = 0;

    // Four fields of four bytes make the 16; another field would change the record's size.
    static constexpr auto Fields() {
        return RecordFields<&CComponentBuiltinCollisionPlane::sizeX, &CComponentBuiltinCollisionPlane::sizeY,
                            &CComponentBuiltinCollisionPlane::value1, &CComponentBuiltinCollisionPlane::value2>();
    }
};
