#pragma once

#include <cstdint>

struct SAttackContext;

// Behind high cover (posture 4) the soldier waits, leans out on the side its target stands when the point
// allows it and a slot is granted, fires a burst at what it can shoot and leans back when the firing time or
// the lean-out limit runs out; it looks for new cover when the present one no longer hides it.
class CHighCoverAttack {
public:
    enum EPhase : int32_t {
        PHASE_WAITING = 0,
        PHASE_FIRING = 1,
        PHASE_LEANING_OUT = 2,
        PHASE_LEANING_BACK = 3,
        PHASE_LOOKING = 4,
    };

    void Update(SAttackContext& context, int elapsedMs);
    void Reset() { m_phase = PHASE_WAITING; }
    int32_t GetPhase() const { return m_phase; }

private:
    // Phase 0 with nothing pending: true when the soldier leaves the cover.
    bool CheckCover(SAttackContext& context);
    void LeanBack(SAttackContext& context);

    int32_t m_phase = PHASE_WAITING;
};
