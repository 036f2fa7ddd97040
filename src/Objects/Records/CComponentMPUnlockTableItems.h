#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// An item of the armory.
struct CContainerItem {
    // What the loadout item slot resolves to
    int32_t itemId = 0;
    // Sent with the purchase event
    int32_t itemCode = 0;
    // Sent with the purchase event
    int32_t categoryCode = 0;
    int32_t requiredLevel = 0;
    int32_t iconFrame = 0;
    int32_t value6 = 0;
    vantor::core::stringc nameKey;
    vantor::core::stringc descriptionKey;
    int32_t price = 0;
    bool purchased = false;

    static constexpr auto Fields() {
        using C = CContainerItem;
        return RecordFields<&C::itemId, &C::itemCode, &C::categoryCode, &C::requiredLevel, &C::iconFrame, &C::value6,
                            &C::nameKey, &C::descriptionKey, &C::price, &C::purchased>();
    }
};

// Type id 127: the armory's items (template 2580).
class CComponentMPUnlockTableItems : public TComponentData<CComponentMPUnlockTableItems, 127> {
public:
    int32_t header1 = 0;
    int32_t header2 = 0;
    std::vector<CContainerItem> items;

    static constexpr auto Fields() {
        using C = CComponentMPUnlockTableItems;
        return RecordFields<&C::header1, &C::header2, &C::items>();
    }
};
