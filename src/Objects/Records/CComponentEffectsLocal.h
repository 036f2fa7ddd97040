#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 147: a local effect.
class CComponentEffectsLocal : public TComponentData<CComponentEffectsLocal, 147> {
public:
    // Non-zero: the behaviour stays inactive
    int32_t inactive = 0;
    vantor::core::stringc name1;
    bool flag1 = false;
    vantor::core::stringc name2;
    std::array<float, 3> values{};
    bool flag2 = false;
    // The material parameter that the behaviour drives
    vantor::core::stringc materialParameter;

    static constexpr auto Fields() {
        using C = CComponentEffectsLocal;
        return RecordFields<&C::inactive, &C::name1, &C::flag1, &C::name2, &C::values, &C::flag2,
                            &C::materialParameter>();
    }
};
