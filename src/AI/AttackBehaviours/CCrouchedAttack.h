#pragma once

#include <cstdint>

struct SAttackContext;

// Crouched (posture 5) the soldier fires while it may attack, rolls onto low cover nearby, reloads crouched
// and stands up when it may not attack or an enemy comes within melee reach.
class CCrouchedAttack {
public:
    enum EPhase : int32_t {
        PHASE_CHOOSING = 0,
        PHASE_FIRING = 1,
        PHASE_CROUCH_ATTACK = 2,
        PHASE_RELOADING = 3,
        PHASE_STANDING_UP = 4,
    };
    enum EChoice : int32_t {
        CHOICE_FIRE = 0,
        CHOICE_ROLL = 1,
    };

    void Update(SAttackContext& context, int elapsedMs, bool hasMeleeTarget);
    void Reset() { m_phase = PHASE_CHOOSING; }
    void SetStandingUp() { m_phase = PHASE_STANDING_UP; }
    int32_t GetPhase() const { return m_phase; }

private:
    void Choose(SAttackContext& context);
    void StandUp(SAttackContext& context);
    void EndFiring(SAttackContext& context);

    int32_t m_phase = PHASE_CHOOSING;
};
