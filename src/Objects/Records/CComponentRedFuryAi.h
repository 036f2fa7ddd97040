#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// One entry of the red fury AI.
struct CContainerName_ {
    vantor::core::stringc name;
    std::array<float, 9> values1{};
    int32_t value1 = 0;
    std::array<float, 10> values2{};
    std::array<int32_t, 10> values3{};
    float value2 = 0.0f;
    std::array<int32_t, 3> values4{};

    static constexpr auto Fields() {
        using C = CContainerName_;
        return RecordFields<&C::name, &C::values1, &C::value1, &C::values2, &C::values3, &C::value2, &C::values4>();
    }
};

// Type id 89: the red fury AI.
class CComponentRedFuryAi : public TComponentData<CComponentRedFuryAi, 89> {
public:
    int32_t value = 0;
    vantor::core::stringc name1;
    vantor::core::stringc name2;
    std::array<float, 19> values{};
    std::vector<CContainerName_> entries;

    static constexpr auto Fields() {
        using C = CComponentRedFuryAi;
        return RecordFields<&C::value, &C::name1, &C::name2, &C::values, &C::entries>();
    }
};
