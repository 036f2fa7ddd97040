#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// A text of a menu slide.
struct CContainerText {
    vantor::core::stringc text;
    std::array<int32_t, 6> values{};
    std::array<uint8_t, 4> bytes1{};
    // The one byte of the eight turned into true or false
    bool flag = false;
    std::array<uint8_t, 4> bytes2{};

    static constexpr auto Fields() {
        using C = CContainerText;
        return RecordFields<&C::text, &C::values, &C::bytes1, &C::flag, &C::bytes2>();
    }
};

// Type id 11: a menu slide; also the first part of the menu's slide widget records.
class CComponentMenuSlide : public TComponentData<CComponentMenuSlide, 11> {
public:
    std::array<int32_t, 4> values{};
    std::vector<CContainerText> texts;

    static constexpr auto Fields() { return RecordFields<&CComponentMenuSlide::values, &CComponentMenuSlide::texts>(); }
};
