#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A special power.
struct CContainerPowers {
    int32_t value1 = 0;
    vantor::core::stringc text1;
    int32_t value2 = 0;
    int32_t value3 = 0;
    vantor::core::stringc text2;
    int32_t value4 = 0;
    bool flag = false;
    vantor::core::stringc text3;

    static constexpr auto Fields() {
        using C = CContainerPowers;
        return RecordFields<&C::value1, &C::text1, &C::value2, &C::value3, &C::text2, &C::value4, &C::flag,
                            &C::text3>();
    }
};

// A special power of the second table.
struct CContainerPowers_ {
    int32_t value1 = 0;
    vantor::core::stringc text1;
    int32_t value2 = 0;
    float value3 = 0.0f;
    int32_t value4 = 0;
    vantor::core::stringc text2;
    int32_t value5 = 0;
    bool flag1 = false;
    bool flag2 = false;
    int32_t value6 = 0;
    int32_t value7 = 0;

    static constexpr auto Fields() {
        using C = CContainerPowers_;
        return RecordFields<&C::value1, &C::text1, &C::value2, &C::value3, &C::value4, &C::text2, &C::value5, &C::flag1,
                            &C::flag2, &C::value6, &C::value7>();
    }
};

// Type id 73: the special power table (template 2571).
class CComponentPowerManager : public TComponentData<CComponentPowerManager, 73> {
public:
    int32_t value1 = 0;
    int32_t value2 = 0;
    std::vector<CContainerPowers> powers;
    std::vector<CContainerPowers_> powers2;

    static constexpr auto Fields() {
        using C = CComponentPowerManager;
        return RecordFields<&C::value1, &C::value2, &C::powers, &C::powers2>();
    }
};
