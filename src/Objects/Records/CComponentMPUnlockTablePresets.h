#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A loadout preset of the armory.
struct CContainerPreset {
    // Sent with the purchase event
    int32_t itemCode = 0;
    int32_t value2 = 0;
    // Sent with the purchase event
    int32_t price = 0;
    int32_t requiredLevel = 0;
    bool purchased = false;
    vantor::core::stringc text;

    static constexpr auto Fields() {
        using C = CContainerPreset;
        return RecordFields<&C::itemCode, &C::value2, &C::price, &C::requiredLevel, &C::purchased, &C::text>();
    }
};

// Type id 131: the loadout presets (template 240020); no header values.
class CComponentMPUnlockTablePresets : public TComponentData<CComponentMPUnlockTablePresets, 131> {
public:
    std::vector<CContainerPreset> presets;

    static constexpr auto Fields() { return RecordFields<&CComponentMPUnlockTablePresets::presets>(); }
};
