#pragma once

#include <cstdint>

struct SAttackContext;

// Behind low cover (postures 1 and 2) the soldier picks, by the profile's weights, among firing over the
// cover, leaning out, blind fire, peeking, moving out over it and a grenade; it fires for the firing time,
// and leaves the cover when its target is gone or the cover no longer hides it.
class CLowCoverAttack {
public:
    enum EPhase : int32_t {
        PHASE_CHOOSING = 0,
        PHASE_FIRING = 1,
        PHASE_ENTERING_FIRE = 2,
        PHASE_LEAVING_FIRE = 3,
        PHASE_BLIND_FIRE = 4,
        PHASE_LEANING_AND_FIRING = 5,
        PHASE_ENTERING_LEAN = 6,
        PHASE_LEAVING_LEAN = 7,
        PHASE_LEAVING_COVER = 8,
        PHASE_PEEKING = 9,
        PHASE_GRENADE = 10,
    };
    // The choices' values.
    enum EChoice : int32_t {
        CHOICE_FIRE = 0,
        CHOICE_LEAN = 1,
        CHOICE_MOVE_OUT = 2,
        CHOICE_BLIND_FIRE = 3,
        CHOICE_PEEK = 4,
        CHOICE_GRENADE = 5,
    };

    void Update(SAttackContext& context, int elapsedMs);
    void Reset() { m_phase = PHASE_CHOOSING; }
    int32_t GetPhase() const { return m_phase; }

private:
    // Phases 0 and 1: leaves the cover when the target is gone or the cover no longer holds; true when it did.
    bool CheckCover(SAttackContext& context);
    void Choose(SAttackContext& context);

    int32_t m_phase = PHASE_CHOOSING;
};
