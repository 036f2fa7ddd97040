#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 112: the colours of a menu widget (9 bytes).
class CComponentMenuColor : public TComponentData<CComponentMenuColor, 112> {
public:
    // In stream order
    std::array<uint8_t, 4> color1{};
    bool flag = false;
    // In stream order
    std::array<uint8_t, 4> color2{};

    static constexpr auto Fields() {
        using C = CComponentMenuColor;
        return RecordFields<&C::color1, &C::flag, &C::color2>();
    }
};
