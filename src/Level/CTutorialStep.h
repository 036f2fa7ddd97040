#pragma once

#include <cstdint>

// The lessons of a level's tutorial (turn, move, jump, shoot...): each is a popup the interface makes
// (ILevelUi::MakeTutorialStep), started with the level script's integer and, for the grenade and
// special-power lessons, a flag. The level keeps the last step of each kind and advances the current one.
struct CTutorialStep {
    enum EKind : int32_t {
        KIND_ROTATE = 0,
        KIND_MOVE,
        KIND_JUMP,
        KIND_SHOOT,
        KIND_RELOAD,
        KIND_CHANGE_WEAPON,
        KIND_SHIELD,
        KIND_GRENADE,
        KIND_DETONATE,
        KIND_RUSH,
        KIND_IRON_SIGHT,
        KIND_SPECIAL_POWER,
        KIND_JEEP_MACHINE_GUN,
        KIND_JEEP_ROCKET,
        KIND_MECH_MACHINE_GUN,
        KIND_MECH_ROCKET,
        KIND_COUNT,
    };

    // The grenade and special-power lessons start with the script's flag as a second number.
    static bool TakesVariant(int32_t kind) { return kind == KIND_GRENADE || kind == KIND_SPECIAL_POWER; }
};
