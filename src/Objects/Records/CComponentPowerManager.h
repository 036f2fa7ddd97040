#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A throwable or usable item of the player (grenade, mine, health kit...).
struct CContainerPowers {
    int32_t type = 0;
    // Played on the current weapon when the item is used
    vantor::core::stringc actionName;
    int32_t maxCount = 0;
    // The object thrown (-1 none)
    int32_t templateId = 0;
    // The node of the first-person model that holds the thrown object
    vantor::core::stringc holdNodeName;
    int32_t value = 0;
    // The weapon is put away before the action plays
    bool deferAction = false;
    // The HUD sprite file (empty: none)
    vantor::core::stringc spriteName;

    static constexpr auto Fields() {
        using C = CContainerPowers;
        return RecordFields<&C::type, &C::actionName, &C::maxCount, &C::templateId, &C::holdNodeName, &C::value,
                            &C::deferAction, &C::spriteName>();
    }
};

// A special power of the player (slow motion, super jump, melee...).
struct CContainerPowers_ {
    int32_t type = 0;
    vantor::core::stringc actionName;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    // The object spawned when the power is released (-1 none)
    int32_t templateId = 0;
    vantor::core::stringc holdNodeName;
    int32_t value = 0;
    bool unlockedAtStart = false;
    bool selectedAtStart = false;
    // Health taken from the player
    int32_t cost = 0;
    int32_t cooldownMs = 0;

    static constexpr auto Fields() {
        using C = CContainerPowers_;
        return RecordFields<&C::type, &C::actionName, &C::intValue, &C::floatValue, &C::templateId, &C::holdNodeName,
                            &C::value, &C::unlockedAtStart, &C::selectedAtStart, &C::cost, &C::cooldownMs>();
    }
};

// Type id 73: the player's special powers and items (template 2571).
class CComponentPowerManager : public TComponentData<CComponentPowerManager, 73> {
public:
    int32_t itemSlotCount = 0;
    int32_t powerSlotCount = 0;
    std::vector<CContainerPowers> items;
    std::vector<CContainerPowers_> powers;

    static constexpr auto Fields() {
        using C = CComponentPowerManager;
        return RecordFields<&C::itemSlotCount, &C::powerSlotCount, &C::items, &C::powers>();
    }
};
