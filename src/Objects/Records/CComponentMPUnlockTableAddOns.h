#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// A weapon add-on of the armory.
struct CContainerAddOn {
    // What a loadout add-on slot resolves to
    int32_t addOnId = 0;
    // Sent with the purchase event
    int32_t itemCode = 0;
    // Sent with the purchase event
    int32_t categoryCode = 0;
    int32_t requiredLevel = 0;
    int32_t iconFrame = 0;
    int32_t value6 = 0;
    vantor::core::stringc nameKey;
    vantor::core::stringc descriptionKey;
    std::array<float, 5> characteristics{};
    int32_t price = 0;
    bool purchased = false;

    static constexpr auto Fields() {
        using C = CContainerAddOn;
        return RecordFields<&C::addOnId, &C::itemCode, &C::categoryCode, &C::requiredLevel, &C::iconFrame, &C::value6,
                            &C::nameKey, &C::descriptionKey, &C::characteristics, &C::price, &C::purchased>();
    }
};

// Type id 126: the armory's weapon add-ons (template 159009).
class CComponentMPUnlockTableAddOns : public TComponentData<CComponentMPUnlockTableAddOns, 126> {
public:
    int32_t header1 = 0;
    int32_t header2 = 0;
    std::vector<CContainerAddOn> addOns;

    static constexpr auto Fields() {
        using C = CComponentMPUnlockTableAddOns;
        return RecordFields<&C::header1, &C::header2, &C::addOns>();
    }
};
