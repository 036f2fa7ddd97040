/*
 * Steps the high cover fight through waiting, leaning out, looking for a shot, firing and leaning
 * back, with one phase handled per call. The slot is requested only once the target's side suits
 * the cover point, and is given back as the lean back begins. Phase changes that follow a queued
 * movement wait until no action is pending, so timers start after the movement and not during it.
 * The cover itself is tested only while waiting, so a lean already begun is carried through.
 */
#include "AI/AttackBehaviours/CHighCoverAttack.h"

#include "AI/AttackBehaviours/AttackContext.h"
#include "AI/AttackBehaviours/CAttackBehaviours.h"
#include "AI/CAIComponent.h"
#include "AI/CNPCComponent.h"
#include "Navigation/CCoverPoint.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAI.h"

namespace {

// The longest time spent leaning out without finding a shot; it starts when the lean-out has
// finished.
constexpr int32_t kLeanOutLimitMs = 2000;

} // namespace

// A lock stops the search for other cover and keeps a soldier without a target in place, but a
// position that no longer hides it still ends the stay.
bool CHighCoverAttack::CheckCover(SAttackContext& context) {
    CNPCComponent& npc = context.npc;
    const bool locked = context.ai.IsLockedInCover();
    if (npc.GetTarget() == nullptr) {
        if (locked) {
            return false;
        }
        npc.SyncCoverState(true);
        return true;
    }
    const bool compromised = !npc.IsCoverPositionHidden(context.owner.GetPosition(), false, nullptr);
    bool foundNew = false;
    if (!locked && context.Expired(TIMER_COVER_RECHECK)) {
        CAttackBehaviours::SDistances window;
        CAttackBehaviours::GetEngageDistances(context, window);
        if (npc.FindCoverPointInRange(context.owner.GetZone(), window.nearDist, window.farDist, window.preferred,
                                      npc.GetCoverPoint())) {
            foundNew = true;
            context.GoToNewCover();
        }
        // Armed whether or not a point was found, so a failed search is not repeated each frame.
        context.Arm(TIMER_COVER_RECHECK, SAttackContext::RandomIn(3000, 5000));
    }
    if (!compromised && !foundNew) {
        return false;
    }
    npc.SyncCoverState(!foundNew);
    return true;
}

void CHighCoverAttack::LeanBack(SAttackContext& context) {
    context.npc.AddHighCoverLeanBack();
    context.npc.StopWeaponsFiring();
    m_phase = PHASE_LEANING_BACK;
    context.ReleaseSlot();
}

void CHighCoverAttack::Update(SAttackContext& context, int elapsedMs) {
    CNPCComponent& npc = context.npc;
    switch (m_phase) {
    case PHASE_WAITING: {
        if (npc.IsActionPending() || CheckCover(context)) {
            return;
        }
        const CGameObject* target = npc.GetTarget();
        const CCoverPoint* point = npc.GetCoverPoint();
        if (target == nullptr || point == nullptr || !context.Expired(TIMER_HIGH_COVER_WAIT)) {
            return;
        }
        vantor::core::vector3df to = target->GetPosition() - context.owner.GetPosition();
        // A target at the very same position leaves a zero vector, which gives a side of 0 and not
        // a division by zero.
        if (to.getLengthSQ() > 0.0f) {
            to.normalize();
        }
        // The sign tells the side: a target 3 units to the right and 4 ahead gives 0.6, so only a
        // point open on the right will do. At exactly 0 both sides pass, and left wins when the
        // point allows both.
        const float side = to.dotProduct(context.owner.GetRightAxis());
        const bool left = (point->GetFlags() & CCoverPoint::LEFT_SIDE) != 0 && side <= 0.0f;
        const bool right = (point->GetFlags() & CCoverPoint::RIGHT_SIDE) != 0 && side >= 0.0f;
        if ((left || right) && context.RequestSlot()) {
            npc.SetCoverLeft(left);
            npc.AddHighCoverLeanToFire();
            m_phase = PHASE_LEANING_OUT;
        }
        break;
    }
    case PHASE_LEANING_OUT:
        if (!npc.IsActionPending()) {
            context.Arm(TIMER_SLOT_KEEP_ALIVE, context.data.attackTimerMs);
            context.Arm(TIMER_LEAN_LIMIT, kLeanOutLimitMs);
            m_phase = PHASE_LOOKING;
        }
        break;
    case PHASE_LOOKING:
        if (context.Expired(TIMER_SLOT_KEEP_ALIVE)) {
            context.MarkSlotFiring();
        }
        // The limit comes before the search, so no firing starts once it has run out.
        if (context.Expired(TIMER_LEAN_LIMIT)) {
            LeanBack(context);
        } else if (context.MayAttack() && CAttackBehaviours::FindShootableTarget(context)) {
            context.Arm(TIMER_HIGH_COVER_FIRING, context.FiringTime());
            context.Arm(TIMER_SLOT_KEEP_ALIVE, context.data.attackTimerMs);
            npc.PlayHighCoverAttackIdle();
            m_phase = PHASE_FIRING;
            npc.Fire().StartBurst(0);
        }
        break;
    case PHASE_FIRING: {
        if (context.Expired(TIMER_SLOT_KEEP_ALIVE)) {
            context.MarkSlotFiring();
        }
        npc.Fire().UpdateBurst(elapsedMs);
        // A spent burst puts the soldier back into its attack idle while the firing time is still
        // running.
        if (npc.Fire().GetBurstShots() <= 0) {
            npc.PlayHighCoverAttackIdle();
        }
        const CGameObject* target = npc.GetTarget();
        // Only a target on the players' team needs a slot; against others the firing goes on
        // without one.
        const bool slotLost = target != nullptr && (target->GetTeam() & 0x7F) == SAttackContext::kPlayersTeam && !context.HasSlot();
        if (context.Expired(TIMER_HIGH_COVER_FIRING) || target == nullptr || slotLost) {
            LeanBack(context);
        }
        break;
    }
    case PHASE_LEANING_BACK:
        if (!npc.IsActionPending()) {
            context.Arm(TIMER_HIGH_COVER_WAIT,
                        SAttackContext::RandomIn(context.data.slotRequestMin, context.data.slotRequestMax));
            m_phase = PHASE_WAITING;
        }
        break;
    default:
        break;
    }
}
