#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 60: the in-game message boxes and tutorial steps (template 67).
class CComponentTutorial : public TComponentData<CComponentTutorial, 60> {
public:
    int32_t value1 = 0;
    float value2 = 0.0f;
    std::array<int32_t, 8> values{};

    static constexpr auto Fields() {
        using C = CComponentTutorial;
        return RecordFields<&C::value1, &C::value2, &C::values>();
    }
};
