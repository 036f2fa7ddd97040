#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// An entry of the built-in box and cylinder records: an int and four raw bytes.
struct CContainerBuiltinEntry {
    int32_t value = 0;
    std::array<uint8_t, 4> bytes{};

    static constexpr auto Fields() {
        return RecordFields<&CContainerBuiltinEntry::value, &CContainerBuiltinEntry::bytes>();
    }
};

// Type id 166: the editor box of an object (60 bytes).
class CComponentBuiltinBox : public TComponentData<CComponentBuiltinBox, 166> {
public:
    // Width along x, centred on the object
    float sizeX = 0.0f;
    // Depth along y, centred on the object
    float sizeY = 0.0f;
    // Extent along z from the object's origin
    float height = 0.0f;
    // One entry per face
    std::array<CContainerBuiltinEntry, 6> faces{};

    static constexpr auto Fields() {
        return RecordFields<&CComponentBuiltinBox::sizeX, &CComponentBuiltinBox::sizeY, &CComponentBuiltinBox::height,
                            &CComponentBuiltinBox::faces>();
    }
};
