#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// One thing the upgrade store sells.
struct CContainerUpgrade {
    // What it does (the low byte selects the action: extra health, grenades, mines, ammunition, a weapon...)
    int32_t kind = 0;
    // Text keys of its name and description
    vantor::core::stringc name;
    // Amount of the effect
    float value = 0.0f;
    // Base price in credits (times the difficulty's price factor)
    int32_t price = 0;
    // Frame in "upgrades.bsprite"
    int32_t icon = 0;
    vantor::core::stringc description;
    // Not listed by the store
    bool hidden = false;
    // Bought and not used up yet (kept in the upgrades file)
    bool bought = false;
    // 91 to 101: the item named by the purchase tracking event
    int32_t trackingItem = 0;

    static constexpr auto Fields() {
        using C = CContainerUpgrade;
        return RecordFields<&C::kind, &C::name, &C::value, &C::price, &C::icon, &C::description, &C::hidden,
                            &C::bought, &C::trackingItem>();
    }
};

// Type id 116: the upgrade store's records (template 4510).
class CComponentUpgradesManager : public TComponentData<CComponentUpgradesManager, 116> {
public:
    std::vector<CContainerUpgrade> upgrades;

    static constexpr auto Fields() { return RecordFields<&CComponentUpgradesManager::upgrades>(); }
};
