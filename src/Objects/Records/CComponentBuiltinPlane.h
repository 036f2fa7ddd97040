/*
 * Holds the editor plane of an object as two sizes, an int and four raw bytes.
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 167: the editor plane of an object (16 bytes).
class CComponentBuiltinPlane : public TComponentData<CComponentBuiltinPlane, 167> {
public:
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    // With bytes it has the layout of a CContainerBuiltinEntry, spelled out as two fields.
    int32_t value = 0;
    std::array<uint8_t, 4> bytes{};

    static constexpr auto Fields() {
        return RecordFields<&CComponentBuiltinPlane::sizeX, &CComponentBuiltinPlane::sizeY,
                            &CComponentBuiltinPlane::value, &CComponentBuiltinPlane::bytes>();
    }
};
