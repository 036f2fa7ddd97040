#pragma once

#include "Objects/ComponentRecord.h"
#include "Objects/Records/CComponentBuiltinBox.h"

#include <array>
#include <cstdint>

// Type id 168: the editor cylinder of an object (45 bytes).
class CComponentBuiltinCylinder : public TComponentData<CComponentBuiltinCylinder, 168> {
public:
    // Scaled by the object's x scale by its readers
    float radius = 0.0f;
    // Scaled by the object's z scale by its readers
    float height = 0.0f;
    bool flag = false;
    CContainerBuiltinEntry firstEntry;
    CContainerBuiltinEntry secondEntry;
    std::array<int32_t, 3> values{};
    std::array<uint8_t, 8> bytes{};

    static constexpr auto Fields() {
        return RecordFields<&CComponentBuiltinCylinder::radius, &CComponentBuiltinCylinder::height,
                            &CComponentBuiltinCylinder::flag, &CComponentBuiltinCylinder::firstEntry,
                            &CComponentBuiltinCylinder::secondEntry, &CComponentBuiltinCylinder::values,
                            &CComponentBuiltinCylinder::bytes>();
    }
};
