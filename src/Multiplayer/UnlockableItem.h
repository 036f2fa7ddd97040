#pragma once

#include <cstdint>

// One thing the player has newly unlocked: its kind and its index in that kind's table (for an achievement, the
// achievement's number).
struct UnlockableItem {
    enum EKind : int32_t {
        KIND_PRIMARY_WEAPON = 0,
        KIND_SECONDARY_WEAPON = 1,
        KIND_PERK = 2,
        KIND_ADD_ON = 3,
        KIND_ITEM = 4,
        KIND_KILLCHAIN = 5,
        KIND_ACHIEVEMENT = 6,
    };

    int32_t kind = KIND_PRIMARY_WEAPON;
    int32_t index = 0;

    bool operator==(const UnlockableItem&) const = default;
};
