#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// One consumable definition.
struct CContainerConsumable {
    // Lookups find a definition by this key
    int32_t key = 0;
    // The first name-and-value pair
    vantor::core::stringc firstName;
    int32_t firstValue = 0;
    // The second pair; a lookup picks one of the two
    vantor::core::stringc secondName;
    int32_t secondValue = 0;
    vantor::core::stringc text1;
    vantor::core::stringc text2;
    int32_t value1 = 0;
    vantor::core::stringc text3;
    int32_t value2 = 0;

    static constexpr auto Fields() {
        using C = CContainerConsumable;
        return RecordFields<&C::key, &C::firstName, &C::firstValue, &C::secondName, &C::secondValue, &C::text1,
                            &C::text2, &C::value1, &C::text3, &C::value2>();
    }
};

// Type id 15: the consumable item definitions (template 245003), copied whole by the consumables inventory.
class CComponentConsumablesData : public TComponentData<CComponentConsumablesData, 15> {
public:
    int32_t value1 = 0;
    float value2 = 0.0f;
    float value3 = 0.0f;
    int32_t value4 = 0;
    float value5 = 0.0f;
    float value6 = 0.0f;
    std::array<int32_t, 5> values{};
    std::vector<CContainerConsumable> consumables;

    static constexpr auto Fields() {
        using C = CComponentConsumablesData;
        return RecordFields<&C::value1, &C::value2, &C::value3, &C::value4, &C::value5, &C::value6, &C::values,
                            &C::consumables>();
    }
};
