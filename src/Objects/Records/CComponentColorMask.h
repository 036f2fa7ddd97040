#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 149: a colour written once into a named parameter of every material of the object.
class CComponentColorMask : public TComponentData<CComponentColorMask, 149> {
public:
    vantor::core::stringc parameterName;
    // Red, green, blue, alpha, in stream order.
    std::array<uint8_t, 4> color{};

    static constexpr auto Fields() {
        return RecordFields<&CComponentColorMask::parameterName, &CComponentColorMask::color>();
    }
};
