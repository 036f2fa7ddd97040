/*
 * Runs one step of the crouched fight per call, driven by the phase, which this class alone keeps
 * between calls. From the choosing phase the soldier reloads, stands up, or draws a weighted
 * choice between firing and rolling; firing and reloading both lead back to choosing. The attack
 * slot taken for a shot is given back on each way out of firing. Standing up is a resting phase
 * that Update does nothing in, so a Reset is needed before the behaviour can choose again.
 */
#include "AI/AttackBehaviours/CCrouchedAttack.h"

#include "AI/AttackBehaviours/AttackContext.h"
#include "AI/AttackBehaviours/CAttackBehaviours.h"
#include "AI/CAIComponent.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CNPCComponent.h"
#include "AI/CRandomChoiceTable.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAI.h"

namespace {

constexpr float kFacingDegrees = 15.0f;
constexpr float kCertain = 100.0f;

} // namespace

// Gives the slot back before the way up is queued, so a soldier that no longer fires does not hold
// it.
void CCrouchedAttack::StandUp(SAttackContext& context) {
    context.ReleaseSlot();
    context.npc.AddCrouchExit();
    m_phase = PHASE_STANDING_UP;
}

// The pause is drawn anew from the slot request range each time, so the gaps between attacks vary.
void CCrouchedAttack::EndFiring(SAttackContext& context) {
    m_phase = PHASE_CHOOSING;
    context.Arm(TIMER_CROUCH_ATTACK_PAUSE, SAttackContext::RandomIn(context.data.slotRequestMin, context.data.slotRequestMax));
    context.ReleaseSlot();
}

void CCrouchedAttack::Choose(SAttackContext& context) {
    CNPCComponent& npc = context.npc;
    const bool mayAttack = context.MayAttack();
    // Permission to attack overrides a running pause, but nothing overrides the facing test: a
    // target outside the cone means no choice this frame.
    if ((!context.Expired(TIMER_CROUCH_ATTACK_PAUSE) && !mayAttack) ||
        !npc.IsInFrontCone(npc.GetTarget(), kFacingDegrees)) {
        return;
    }
    // The mind's side choice: 0 fires, 1 rolls onto low cover.
    CRandomChoiceTable& choices = context.ai.GetSideChoice();
    choices.ResetWeights();
    CCoverPoint* rollPoint = nullptr;
    if (mayAttack) {
        choices.SetWeight(CHOICE_FIRE, kCertain);
    } else {
        const auto* awareness =
            static_cast<const CAwarenessComponent*>(context.owner.GetComponent(COMPONENT_AWARENESS));
        // The slot request stands last in the test, so a soldier that cannot see its target does
        // not ask for one.
        if (awareness != nullptr && awareness->SeesTarget() && context.RequestSlot()) {
            choices.SetWeight(CHOICE_FIRE, kCertain);
        }
        if (npc.PickLowCoverPoint(&rollPoint)) {
            choices.SetWeight(CHOICE_ROLL, kCertain);
        }
    }
    const int32_t pick = choices.Pick();
    if (pick == CHOICE_FIRE) {
        m_phase = npc.IsClass3() ? PHASE_CROUCH_ATTACK : PHASE_FIRING;
        npc.Fire().StartCrouchAttack();
        context.Arm(TIMER_CROUCH_FIRING, context.FiringTime());
        context.Arm(TIMER_SLOT_KEEP_ALIVE, context.data.attackTimerMs);
        return;
    }
    // The slot may have been granted above without fire being picked, so it is given back here.
    context.ReleaseSlot();
    if (pick == CHOICE_ROLL && rollPoint != nullptr) {
        npc.SetCoverPoint(rollPoint);
        npc.AddRollToLowCover();
        m_phase = PHASE_STANDING_UP;
    } else if (context.ai.IsCrouchedByOrder()) {
        StandUp(context);
    }
}

void CCrouchedAttack::Update(SAttackContext& context, int elapsedMs, bool hasMeleeTarget) {
    if (context.IsSuspended()) {
        return;
    }
    CNPCComponent& npc = context.npc;
    const bool byOrder = context.ai.IsCrouchedByOrder();
    switch (m_phase) {
    case PHASE_CHOOSING:
        npc.Fire().UpdateLaserAiming();
        if (npc.IsActionPending()) {
            return;
        }
        // With a melee target near and no crouch order, both the reload and the standing up are
        // passed over and the choice follows at once.
        if (!hasMeleeTarget || byOrder) {
            if (npc.Fire().WeaponLacksAmmo(SAttackContext::kLowAmmoShots)) {
                npc.PlayCrouchReload();
                npc.Fire().SetWeaponAiming(false);
                m_phase = PHASE_RELOADING;
                return;
            }
            if (!byOrder && (context.Expired(TIMER_COMBAT) || npc.GetTarget() == nullptr) && !npc.IsImmobile() &&
                !context.MayAttack()) {
                StandUp(context);
                return;
            }
        }
        Choose(context);
        break;
    case PHASE_FIRING: {
        if (hasMeleeTarget) {
            StandUp(context);
            return;
        }
        if (context.Expired(TIMER_SLOT_KEEP_ALIVE)) {
            context.MarkSlotFiring();
        }
        npc.Fire().UpdateBurst(elapsedMs);
        const CGameObject* target = npc.GetTarget();
        // Firing lasts while its timer runs, a shot is left and the target exists. A target on the
        // players' team, compared by the low seven bits of its team value, also needs the slot to
        // be still held.
        const bool keepsFiring = !context.Expired(TIMER_CROUCH_FIRING) && !npc.Fire().WeaponLacksAmmo(1) &&
                                 target != nullptr &&
                                 ((target->GetTeam() & 0x7F) != SAttackContext::kPlayersTeam || context.HasSlot());
        if (!keepsFiring) {
            npc.PlayCrouchIdle();
            EndFiring(context);
        }
        break;
    }
    case PHASE_CROUCH_ATTACK:
        npc.Fire().UpdateLaserAiming();
        if (hasMeleeTarget) {
            StandUp(context);
        } else if (!npc.IsNotPlayingCrouchAttack()) {
            EndFiring(context);
        }
        break;
    case PHASE_RELOADING:
        if (!npc.IsPlayingCrouchReload()) {
            m_phase = PHASE_CHOOSING;
        }
        break;
    default:
        break;
    }
}
