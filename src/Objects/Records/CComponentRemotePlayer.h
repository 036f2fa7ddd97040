#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// A clip name of a remote player's weapon (kept as the format holds it; the avatar plays states, not clips).
struct CContainerAnims {
    vantor::core::stringc Name;

    static constexpr auto Fields() { return RecordFields<&CContainerAnims::Name>(); }
};

// A state name of a weapon's upper-body actions: 0 normal posture, 1 aiming, 2 and 3 reload (normal, aiming),
// 4 and 5 firing (normal, aiming), 6 running.
struct CContainerState_ {
    vantor::core::stringc Name;

    static constexpr auto Fields() { return RecordFields<&CContainerState_::Name>(); }
};

// An animation name of the remote player (kept as the format holds it).
struct CContainerAnims_ {
    vantor::core::stringc Name;

    static constexpr auto Fields() { return RecordFields<&CContainerAnims_::Name>(); }
};

// One weapon the avatar can hold: its third-person model in the right hand and, optionally, a second one in the
// left. The weapon id is also the template whose weapon data (type 71) gives its ammunition settings.
struct CContainerWeapons {
    int32_t WeaponId = 0;
    int32_t ModelTemplate = -1;
    vantor::core::stringc AttachNode;
    // 0 or less: no second model
    int32_t SecondModelTemplate = 0;
    // Empty: no second model
    vantor::core::stringc SecondAttachNode;
    bool Available = false;
    // Current when the avatar is made (the last flagged entry; without any, the first entry)
    bool Default = false;
    std::vector<CContainerAnims> Animations;
    std::vector<CContainerState_> States;

    static constexpr auto Fields() {
        using C = CContainerWeapons;
        return RecordFields<&C::WeaponId, &C::ModelTemplate, &C::AttachNode, &C::SecondModelTemplate,
                            &C::SecondAttachNode, &C::Available, &C::Default, &C::Animations, &C::States>();
    }
};

// Type id 44: another participant's avatar. Of the designer values only the second, the health-regeneration delay
// in ms, is read by the avatar.
class CComponentRemotePlayer : public TComponentData<CComponentRemotePlayer, 44> {
public:
    std::array<float, 17> Values{};
    int32_t Value18 = 0;
    std::vector<CContainerWeapons> Weapons;
    std::vector<CContainerAnims_> AnimationNames;
    // Scene node bound as the animation's root-motion source; empty: none
    vantor::core::stringc RootMotionNode;
    // States of special-power action 17, of a mine (action 2) and of a melee hit (action 7)
    vantor::core::stringc SpecialStateA;
    vantor::core::stringc MineState;
    vantor::core::stringc MeleeState;
    vantor::core::stringc SpareString;
    vantor::core::stringc MeleeSound;

    float GetRegenDelayMs() const { return Values[1]; }

    static constexpr auto Fields() {
        using C = CComponentRemotePlayer;
        return RecordFields<&C::Values, &C::Value18, &C::Weapons, &C::AnimationNames, &C::RootMotionNode,
                            &C::SpecialStateA, &C::MineState, &C::MeleeState, &C::SpareString, &C::MeleeSound>();
    }
};
