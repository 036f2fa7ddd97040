#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 6: a trigger volume's placement, run count, script and activators.
class CComponentTrigger : public TComponentData<CComponentTrigger, 6> {
public:
    // The trigger's id: the owner's id and the number in its hooks' names ("Obj<id>_OnEnter")
    int32_t id = 0;
    vantor::core::vector3df position;
    // Euler angles in degrees; all three 0 select tests in world space
    vantor::core::vector3df rotation;
    vantor::core::vector3df scale{1.0f, 1.0f, 1.0f};
    // Hook runs allowed; 0 or less: unlimited
    int32_t runCount = 0;
    // The owner's active (and visible) flag at the start
    bool initiallyActive = true;
    // Lua source defining the hooks
    vantor::core::stringc script;
    // 0: one target object; 1: the players and AI actors of the mask
    int32_t activatorKind = 0;
    // Kind 0: the target's object id; -1 the player
    int32_t targetId = -1;
    // Kind 1: bit 1 the players, bit n the AI actors of actor type n
    int32_t mask = 0;
    // Multiplayer: the host decides and announces the hooks
    bool synchronised = false;
    // Multiplayer, target -1: 1 the first participant, 2 the second, 3 both
    int32_t playerSelector = 0;
    // Multiplayer: synchronised hooks fire 500 ms after the decision
    bool delayed = false;

    static constexpr auto Fields() {
        using C = CComponentTrigger;
        return RecordFields<&C::id, &C::position, &C::rotation, &C::scale, &C::runCount, &C::initiallyActive,
                            &C::script, &C::activatorKind, &C::targetId, &C::mask, &C::synchronised,
                            &C::playerSelector, &C::delayed>();
    }
};
