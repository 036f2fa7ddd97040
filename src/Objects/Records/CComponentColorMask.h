#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 149: a colour mask.
class CComponentColorMask : public TComponentData<CComponentColorMask, 149> {
public:
    vantor::core::stringc name;
    // In stream order
    std::array<uint8_t, 4> color{};

    static constexpr auto Fields() { return RecordFields<&CComponentColorMask::name, &CComponentColorMask::color>(); }
};
