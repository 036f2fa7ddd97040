/*
 * Runs the low cover fight as a chain of phases: a weighted choice, the movement into the attack,
 * the firing or single action, the movement out, then a pause before the next choice. Update tests
 * the cover first, and only in the choosing and firing phases with no action pending, so leans and
 * throws are not cut short by it. The slot is requested during the choice, kept for the moves that
 * expose the soldier and given back when firing ends. Once the leaving phase is set, Update does
 * nothing until Reset.
 */
#include "AI/AttackBehaviours/CLowCoverAttack.h"

#include "AI/AttackBehaviours/AttackContext.h"
#include "AI/AttackBehaviours/CAttackBehaviours.h"
#include "AI/CAIComponent.h"
#include "AI/CNPCComponent.h"
#include "AI/CRandomChoiceTable.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAI.h"

namespace {

// How often the lanes of fire are tested again while the soldier fires over the cover.
constexpr int32_t kFireLaneRecheckMs = 1000;
// Class 2 soldiers fire from low cover without holding the slot's firing mark.
constexpr int32_t kClassWithoutFiringMark = 2;

} // namespace

// Without a target the soldier leaves unless it is locked in. With one, a position that no longer
// hides it is reason enough even under a lock, while the search for better cover and the lane test
// run only without a lock.
bool CLowCoverAttack::CheckCover(SAttackContext& context) {
    CNPCComponent& npc = context.npc;
    const bool locked = context.ai.IsLockedInCover();
    if (npc.GetTarget() == nullptr) {
        if (locked) {
            return false;
        }
        npc.AddExitCover(false, nullptr);
        npc.ReleaseCoverPoint();
        m_phase = PHASE_LEAVING_COVER;
        return true;
    }
    bool compromised = !npc.IsCoverPositionHidden(context.owner.GetPosition(), true, nullptr);
    bool foundNew = false;
    if (!locked) {
        // Better cover is looked for between attacks only, and the random wait of 3 to 5 seconds
        // follows a failed search too.
        if (m_phase == PHASE_CHOOSING && context.Expired(TIMER_COVER_RECHECK)) {
            CAttackBehaviours::SDistances window;
            CAttackBehaviours::GetEngageDistances(context, window);
            CCoverPoint* present = npc.GetCoverPoint();
            if (npc.FindCoverPointInRange(context.owner.GetZone(), window.nearDist, window.farDist, window.preferred,
                                          present)) {
                foundNew = true;
            }
            context.Arm(TIMER_COVER_RECHECK, SAttackContext::RandomIn(3000, 5000));
        }
        // Cover that hides the soldier but leaves it no lane of fire counts as compromised. The
        // test is skipped when the cover has already failed.
        if (m_phase == PHASE_FIRING && !compromised && context.Expired(TIMER_FIRE_LANE)) {
            context.Arm(TIMER_FIRE_LANE, kFireLaneRecheckMs);
            compromised = !npc.UpdateFireLanes(npc.GetTarget(), context.owner.GetPosition(), npc.GetPosture());
        }
    }
    if (!compromised && !foundNew) {
        return false;
    }
    if (foundNew) {
        // Queued last, played first: the exit from this cover (over it towards the new one), then the run.
        context.GoToNewCover();
        if (!context.data.switchH) {
            npc.AddExitCover(true, npc.GetCoverPoint());
        }
    } else {
        npc.AddExitCover(false, nullptr);
        npc.ReleaseCoverPoint();
    }
    m_phase = PHASE_LEAVING_COVER;
    return true;
}

void CLowCoverAttack::Choose(SAttackContext& context) {
    CNPCComponent& npc = context.npc;
    // The order matters: the reload is tried before the pause is looked at, so an empty weapon
    // need not wait for the pause to end.
    if (npc.IsActionPending() || npc.Reload().StartLowCoverReload() || !context.Expired(TIMER_LOW_COVER_PAUSE)) {
        return;
    }
    // The mind's posture choice: its values are the choices here.
    CRandomChoiceTable& choices = context.ai.GetPostureChoice();
    choices.ResetWeights();
    const CContainerName* profile = context.Profile();
    // Without a profile no weight is set, and no slot is requested either.
    if (profile != nullptr) {
        if (npc.IsCoverFacingTarget()) {
            choices.SetWeight(CHOICE_BLIND_FIRE, profile->lowCoverBlindFire);
        }
        choices.SetWeight(CHOICE_PEEK, profile->lowCoverPeek);
        if (npc.CanThrowGrenadeFromCover()) {
            choices.SetWeight(CHOICE_GRENADE, profile->lowCoverGrenade);
        }
        // The attacking moves only with a slot on the target.
        if (context.RequestSlot()) {
            if (!context.ai.IsLockedInCover() && npc.CanLeanFromCover()) {
                choices.SetWeight(CHOICE_MOVE_OUT, profile->lowCoverExit);
            }
            if (npc.CanFireFromCoverSide(true)) {
                choices.SetWeight(CHOICE_LEAN, profile->lowCoverLean);
            }
            if (npc.CanFireFromCoverSide(false)) {
                choices.SetWeight(CHOICE_FIRE, profile->lowCoverFire);
            }
        }
    }
    const int32_t pick = choices.Pick();
    // The choices are numbered so that those below blind fire keep the slot. Lean (1) holds on to
    // it, while peek (4), or no pick at all (-1), gives it back.
    if (pick < 0 || pick >= CHOICE_BLIND_FIRE) {
        context.ReleaseSlot();
    }
    switch (pick) {
    case CHOICE_FIRE:
        npc.AddEnterLowCoverFire();
        m_phase = PHASE_ENTERING_FIRE;
        break;
    case CHOICE_LEAN:
        npc.AddEnterLowCoverLean();
        m_phase = PHASE_ENTERING_LEAN;
        break;
    case CHOICE_MOVE_OUT:
        npc.Reload().RollOutOfLowCover();
        m_phase = PHASE_LEAVING_COVER;
        break;
    case CHOICE_BLIND_FIRE:
        npc.AddEnterLowCoverBlindFire();
        m_phase = PHASE_BLIND_FIRE;
        break;
    case CHOICE_PEEK:
        npc.AddCoverPeek();
        m_phase = PHASE_PEEKING;
        break;
    case CHOICE_GRENADE:
        // The throw takes its grenade into the hand; the throw row's event lets it go.
        npc.AddCoverGrenadeThrow();
        m_phase = PHASE_GRENADE;
        break;
    default:
        break;
    }
}

void CLowCoverAttack::Update(SAttackContext& context, int elapsedMs) {
    CNPCComponent& npc = context.npc;
    if (m_phase == PHASE_LEAVING_COVER || npc.IsFrontActionType(NPCAction::TYPE_TURN)) {
        return;
    }
    // Leaning and firing is not tested here, so that attack runs to its end even if the cover
    // fails meanwhile.
    if ((m_phase == PHASE_CHOOSING || m_phase == PHASE_FIRING) && !npc.IsActionPending() && CheckCover(context)) {
        return;
    }
    switch (m_phase) {
    case PHASE_CHOOSING:
        Choose(context);
        break;
    case PHASE_ENTERING_FIRE:
    case PHASE_ENTERING_LEAN:
        // The firing time starts only when the movement into position is over, so it is not
        // shortened by it.
        if (!npc.IsActionPending()) {
            context.Arm(TIMER_LOW_COVER_FIRING, context.FiringTime());
            context.Arm(TIMER_SLOT_KEEP_ALIVE, context.data.attackTimerMs);
            npc.Fire().StartBurst(0);
            m_phase = m_phase == PHASE_ENTERING_FIRE ? PHASE_FIRING : PHASE_LEANING_AND_FIRING;
        }
        break;
    case PHASE_FIRING:
    case PHASE_LEANING_AND_FIRING:
        if (context.Expired(TIMER_SLOT_KEEP_ALIVE) && npc.GetNpcClass() != kClassWithoutFiringMark) {
            context.MarkSlotFiring();
        }
        npc.Fire().UpdateBurst(elapsedMs);
        if (m_phase == PHASE_FIRING) {
            npc.UpdateCoverSide();
        }
        // The exit and the next phase both depend on the present phase, so the phase is changed
        // last. Stopping the weapons and giving back the slot come before the way down has been
        // played.
        if (npc.MayChangeAttack()) {
            if (m_phase == PHASE_FIRING) {
                npc.AddExitLowCoverFire();
            } else {
                npc.AddExitLowCoverLean();
            }
            npc.StopWeaponsFiring();
            context.ReleaseSlot();
            m_phase = m_phase == PHASE_FIRING ? PHASE_LEAVING_FIRE : PHASE_LEAVING_LEAN;
        }
        break;
    case PHASE_LEAVING_FIRE:
    case PHASE_BLIND_FIRE:
    case PHASE_LEAVING_LEAN:
    case PHASE_PEEKING:
    case PHASE_GRENADE:
        // These phases only wait for their queued actions to finish. The pause is armed at that
        // moment, so it counts from the return to cover and not from the start of the action.
        if (!npc.IsActionPending()) {
            context.Arm(TIMER_LOW_COVER_PAUSE,
                        SAttackContext::RandomIn(context.data.lowCoverPauseMin, context.data.lowCoverPauseMax));
            m_phase = PHASE_CHOOSING;
        }
        break;
    default:
        break;
    }
}
