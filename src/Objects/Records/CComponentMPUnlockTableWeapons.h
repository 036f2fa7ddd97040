#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// A weapon of the armory.
struct CContainerWeapon__ {
    // What a loadout weapon slot holding this entry resolves to
    int32_t weaponId = 0;
    // Sent with the purchase event
    int32_t itemCode = 0;
    // Sent with the purchase event
    int32_t categoryCode = 0;
    // Available from this multiplayer level on
    int32_t requiredLevel = 0;
    int32_t iconFrame = 0;
    // The template of the weapon's 3-D model, turned by the unlock panel
    int32_t modelTemplateId = 0;
    vantor::core::stringc nameKey;
    // Shown by the armory, in this order
    std::array<float, 5> characteristics{};
    int32_t price = 0;
    // The only field that changes at run time
    bool purchased = false;
    int32_t previewNumber = 0;
    vantor::core::stringc previewText;

    static constexpr auto Fields() {
        using C = CContainerWeapon__;
        return RecordFields<&C::weaponId, &C::itemCode, &C::categoryCode, &C::requiredLevel, &C::iconFrame, &C::modelTemplateId,
                            &C::nameKey, &C::characteristics, &C::price, &C::purchased, &C::previewNumber,
                            &C::previewText>();
    }
};

// Type id 125: the armory's weapons: template 2578 the primary, 2581 the secondary ones.
class CComponentMPUnlockTableWeapons : public TComponentData<CComponentMPUnlockTableWeapons, 125> {
public:
    int32_t header1 = 0;
    int32_t header2 = 0;
    // Loadouts and menus count entries in this order
    std::vector<CContainerWeapon__> weapons;

    static constexpr auto Fields() {
        using C = CComponentMPUnlockTableWeapons;
        return RecordFields<&C::header1, &C::header2, &C::weapons>();
    }
};
