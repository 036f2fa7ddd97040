/*
 * Holds a collision box as a record of fixed size, whose members Fields() lists in stored order.
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 175: a collision box (40 bytes): three floats, then seven ints.
class CComponentBuiltinCollisionBox : public TComponentData<CComponentBuiltinCollisionBox, 175> {
public:
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    float sizeZ = 0.0f;
    std::array<int32_t, 7> values{};

    // The sizes take 12 bytes and the seven ints 28, which gives the 40.
    static constexpr auto Fields() {
        return RecordFields<&CComponentBuiltinCollisionBox::sizeX, &CComponentBuiltinCollisionBox::sizeY,
                            &CComponentBuiltinCollisionBox::sizeZ, &CComponentBuiltinCollisionBox::values>();
    }
};
