#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A perk of the armory.
struct CContainerPerk {
    // What a loadout perk slot resolves to
    int32_t perkId = 0;
    // Sent with the purchase event
    int32_t itemCode = 0;
    // Sent with the purchase event
    int32_t categoryCode = 0;
    int32_t requiredLevel = 0;
    // A further progression counter must reach it as well
    int32_t secondRequirement = 0;
    int32_t iconFrame = 0;
    int32_t value7 = 0;
    vantor::core::stringc nameKey{};
    vantor::core::stringc descriptionKey{};
    int32_t price = 0;
    bool purchased = false;

    static constexpr auto Fields() {
        using C = CContainerPerk;
        return RecordFields<&C::perkId, &C::itemCode, &C::categoryCode, &C::requiredLevel, &C::secondRequirement,
                            &C::iconFrame, &C::value7, &C::nameKey, &C::descriptionKey, &C::price, &C::purchased>();
    }
};

// Type id 128: the armory's perks (template 2579).
class CComponentMPUnlockTablePerks : public TComponentData<CComponentMPUnlockTablePerks, 128> {
public:
    int32_t header1 = 0;
    int32_t header2 = 0;
    std::vector<CContainerPerk> perks;

    static constexpr auto Fields() {
        using C = CComponentMPUnlockTablePerks;
        return RecordFields<&C::header1, &C::header2, &C::perks>();
    }
};
