/*
 * Decides what a soldier in the open does next: reload, relocate while cloaked, carry on with an
 * order, or pick a new move. Update tries these in that order and hands the last step to one of
 * two routines, depending on whether the soldier's data lists profiles. With profiles, moves are
 * paced by the context's timers and repositioning is recorded as an order, which ContinueOrder
 * later checks and clears. Without them, the component's own timers and percentage draws decide.
 * One flag survives between frames, telling whether an action was pending at the end of the last
 * full pass.
 */
#include "AI/AttackBehaviours/COpenFieldAttack.h"

#include "AI/AttackBehaviours/AttackContext.h"
#include "AI/AttackBehaviours/CAttackBehaviours.h"
#include "AI/CAIComponent.h"
#include "AI/CAIController.h"
#include "AI/CNPCComponent.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Math/GameRandom.h"
#include "Navigation/CCoverPoint.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAI.h"
#include "Objects/Records/CComponentNPC.h"
#include "Player/CHealthComponent.h"

#include <algorithm>

namespace {

// Without profiles the window is this wide on every side.
constexpr float kDefaultDistance = 20.0f;
// The wait after a cover search that found nothing; a successful search does not arm it.
constexpr int32_t kCoverSearchPauseMs = 2000;
// The wait after no combat position could be found, kept apart from the profile's own reposition
// timer.
constexpr int32_t kRepositionRetryMs = 1500;
constexpr float kCrouchConeDegrees = 10.0f;

} // namespace

// Tests every 200 to 500 ms whether a firing position or cover order still makes sense for the
// present engagement distances. Orders of other kinds are neither tested nor cleared here.
void COpenFieldAttack::ContinueOrder(SAttackContext& context) {
    if (!context.Expired(TIMER_ORDER_REFRESH)) {
        return;
    }
    CNPCComponent& npc = context.npc;
    CAttackBehaviours::SDistances window;
    CAttackBehaviours::GetEngageDistances(context, window);
    const CAIComponent::SCommand& order = context.ai.GetCurrentOrder();
    bool holds = true;
    if (order.kind == CAIComponent::KIND_FIRING_POSITION) {
        holds = npc.CheckFirePosition(order.point, window.nearDist, window.farDist, order.flag);
    } else if (order.kind == CAIComponent::KIND_TAKE_COVER) {
        const CGameObject* coverOwner = order.object.Get();
        // The cover is looked up again from its owner's handle and its index. If the owner, its
        // zone or the point is gone, the order no longer holds.
        CZone* zone = coverOwner != nullptr ? coverOwner->GetZone() : nullptr;
        const CCoverPoint* point = zone != nullptr ? zone->FindCoverPoint(order.coverIndex, coverOwner) : nullptr;
        holds = point != nullptr && npc.CheckCoverPoint(point, order.other.Get(), order.flag);
    }
    if (order.kind == CAIComponent::KIND_FIRING_POSITION || order.kind == CAIComponent::KIND_TAKE_COVER) {
        // A failed order is broken off only while the front action is of type 0 or a run to a
        // waypoint; other actions are left to finish.
        if (!holds && (npc.IsFrontActionType(0) || npc.IsFrontActionType(NPCAction::TYPE_RUN_TO_WAYPOINT))) {
            context.ai.ClearCurrentOrder();
            npc.ResetActions(true);
        }
        // Nothing pending means the order has been carried out or was just broken off, so it is
        // cleared and a later frame can choose anew.
        if (!npc.IsActionPending()) {
            context.ai.ClearCurrentOrder();
        }
    }
    context.Arm(TIMER_ORDER_REFRESH, SAttackContext::RandomIn(200, 500));
}

// The moves are tried in a fixed order, and a true result ends the pass early. Some moves are
// started with a false result, so false does not mean that nothing was queued.
bool COpenFieldAttack::UpdateSimple(SAttackContext& context) {
    CNPCComponent& npc = context.npc;
    CGameObject* target = npc.GetTarget();
    const CComponentAI& data = context.data;
    const CComponentNPC* body = npc.GetNpcData();
    const int32_t approachChance = body != nullptr ? body->attackBehaviorParam : 0;
    const bool armed = data.switchB && npc.HasReadyWeapon();
    const bool crouched = npc.GetPosture() == CNPCComponent::POSTURE_CROUCH;
    // Reads the target without a test, so callers must have ruled out null first. Squares are
    // compared to spare the root: with a range of 20, the squared distance must be below 400.
    const auto targetInRange = [&] {
        const float range = npc.GetEngageRange();
        return context.owner.GetPosition().getDistanceFromSQ(target->GetPosition()) < range * range;
    };
    int32_t draw = RandomInt(100);
    // Special moves: a side-step or a split; up close also a roll, or a new firing position by the approach chance.
    if (target != nullptr && npc.GetSpecialWeaponTimer() < 0) {
        npc.StartSpecialWeaponTimer();
        // The split is tried only when the side-step fails. switchA lets both happen while the
        // soldier is not ready.
        if (armed && (context.IsReady() || data.switchA) && !crouched && (npc.SideStepDash() || npc.StartSplit())) {
            return true;
        }
        if (targetInRange()) {
            if (context.IsReady() && npc.GetRollTimer() < 0) {
                npc.StartRollTimer();
                npc.TryRoll(static_cast<int32_t>(data.rollChance));
            }
            if (draw < approachChance) {
                npc.ChooseCombatPosition();
            }
            // Within range the pass ends here even when neither the roll nor the new position came
            // about.
            return true;
        }
    }
    // A soldier hurt enough lately rolls away.
    const auto* health = static_cast<const CHealthComponent*>(context.owner.GetComponent(COMPONENT_HEALTH));
    // A negative threshold turns this roll off. With a threshold of 30, recent damage of 25 does
    // nothing, while 30 is enough to try the roll by its chance.
    if (!npc.IsInLowCover() && context.IsReady() && data.damageRollThreshold >= 0.0f && health != nullptr &&
        health->GetRecentDamage(data.damageRollWindowMs) >= data.damageRollThreshold &&
        npc.TryRoll(static_cast<int32_t>(data.damageRollChance))) {
        return true;
    }
    if (!armed) {
        // Without a weapon to fire the soldier closes in for melee.
        const int32_t state = npc.GetBehaviorState();
        // A cloaked soldier closes in only when its flags allow attacking while invisible.
        const bool mayFight = !npc.IsCloaked() || (npc.GetFlags() & CNPCComponent::FLAG_ATTACK_INVISIBLE) != 0;
        if ((state == CNPCComponent::STATE_IDLE || state == CNPCComponent::STATE_ENGAGE) && mayFight) {
            // The argument is true when the controller reports the soldier's own position as not
            // free; without a controller it is false.
            npc.StartMeleeApproach(context.controller != nullptr &&
                                   !context.controller->IsPositionFree(&context.owner, context.owner.GetPosition()));
        }
        return false;
    }
    if (!npc.IsInLowCover()) {
        if (!data.switchE) {
            if (npc.SideStepDash() || npc.StartSplit()) {
                return true;
            }
        } else if (npc.GetCoverCheckTimer() < 0) {
            npc.StartCoverCheckTimer();
            // A result of 1 sends the soldier to the new cover and 2 ends the pass without that;
            // other results fall through to the moves below.
            const int32_t cover = npc.GoToCover(0);
            if (cover == 2) {
                return false;
            }
            if (cover == 1) {
                context.GoToNewCover();
                return false;
            }
        }
    }
    if (target == nullptr || npc.GetCalmTimer() >= 0 || crouched) {
        return false;
    }
    // Drawn afresh, so the chance here does not depend on the draw used for the special moves.
    draw = RandomInt(100);
    if (!targetInRange()) {
        // Out of range: now and then it moves to a firing position at its engage range.
        if (npc.GetApproachTimer() < 0 && draw < approachChance) {
            npc.ChooseCombatPosition();
        }
        npc.StartApproachTimer();
    } else if (context.IsReady() && npc.GetRollTimer() < 0) {
        npc.StartRollTimer();
        npc.TryRoll(static_cast<int32_t>(data.rollChance));
    }
    return false;
}

// Works out the distance the soldier wants from its target, widens the window to contain it and
// asks for a position there. The target must not be null, which UpdateWithProfiles ensures.
void COpenFieldAttack::Reposition(SAttackContext& context, float nearDist, float farDist, float preferred) {
    CNPCComponent& npc = context.npc;
    const CGameObject* target = npc.GetTarget();
    const CContainerName* profile = context.Profile();
    const float distance = context.owner.GetPosition().getDistanceFrom(target->GetPosition());
    // Aggressiveness turned into a factor for the step: 100 gives 0, so no step at all, and 40
    // gives 0.6.
    const float restraint = (100.0f - context.ai.GetAggressiveness()) * 0.01f;
    float wanted = distance;
    float low = nearDist;
    float high = farDist;
    bool fixed = false;
    bool closer = true;
    if (distance > preferred) {
        // The step is the smaller of the profile's limit and the scaled gap. At distance 30 with
        // 20 preferred and a factor of 0.6 the gap gives 6; a limit of 4 makes the step 4 and the
        // wanted distance 26. Without a profile the step is 0.
        const float step = std::min(profile != nullptr ? profile->stepTowards : 0.0f, (distance - preferred) * restraint);
        wanted = distance - step;
        // Keeps the wanted distance inside the window when the soldier is still beyond the far
        // limit: wanting 26 with a far limit of 25 raises the limit to 26.
        high = std::max(wanted, farDist);
    } else if (distance == preferred) {
        fixed = true;
    } else {
        // Too close, the soldier backs off only after its aggressiveness has dropped, and one drop
        // pays for one step. Otherwise the distance it has now is kept as the wanted one.
        if (context.ai.HasAggressivenessDropped()) {
            wanted = distance + std::min(profile != nullptr ? profile->stepAway : 0.0f, (preferred - distance) * restraint);
            context.ai.ClearAggressivenessDrop();
        } else {
            fixed = true;
        }
        // The near limit is lowered when needed, so that a soldier already inside it can still
        // find a place at its wanted distance.
        low = std::min(wanted, nearDist);
        closer = false;
    }
    if (npc.FindCombatPosition(low, high, wanted, fixed)) {
        CAIComponent::SCommand order;
        order.kind = CAIComponent::KIND_FIRING_POSITION;
        order.point = npc.GetDestination();
        order.zone = npc.GetDestinationZone();
        // Kept with the order because ContinueOrder passes it on when it checks the position
        // again.
        order.flag = closer;
        context.ai.SetOwnOrder(order);
        if (profile != nullptr) {
            context.Arm(TIMER_REPOSITION, SAttackContext::RandomIn(static_cast<int32_t>(profile->repositionTimerMin),
                                                                   static_cast<int32_t>(profile->repositionTimerMax)));
        }
    } else {
        context.Arm(TIMER_REPOSITION_RETRY, kRepositionRetryMs);
    }
}

// Tries cover, then a jump, then a crouch, and repositions only if none of them was started.
// Repositioning still gives false.
bool COpenFieldAttack::UpdateWithProfiles(SAttackContext& context, float nearDist, float farDist, float preferred) {
    CNPCComponent& npc = context.npc;
    const CComponentAI& data = context.data;
    const CContainerName* profile = context.Profile();
    // This runs only with nothing pending, so the flag means an action has just ended. The
    // reposition wait is therefore counted from the end of the last action.
    if (m_actionLastFrame && profile != nullptr) {
        context.Arm(TIMER_REPOSITION, SAttackContext::RandomIn(static_cast<int32_t>(profile->repositionTimerMin),
                                                               static_cast<int32_t>(profile->repositionTimerMax)));
    }
    if (data.switchE && context.Expired(TIMER_COVER_SEARCH)) {
        if (npc.FindCoverPointInRange(context.owner.GetZone(), nearDist, farDist, preferred, nullptr)) {
            context.GoToNewCover();
            return true;
        }
        context.Arm(TIMER_COVER_SEARCH, kCoverSearchPauseMs);
    }
    // Stands after the cover search, so a lock rules out the moves below but not the search.
    if (context.ai.IsLockedInCover()) {
        return false;
    }
    CGameObject* target = npc.GetTarget();
    if (target == nullptr) {
        return false;
    }
    if (context.IsReady()) {
        if (data.switchJ && context.Expired(TIMER_JUMP_PAUSE)) {
            // Armed before the draw, so a failed draw or a missing route also costs the full
            // pause.
            context.Arm(TIMER_JUMP_PAUSE, SAttackContext::RandomIn(data.jumpTimerMin, data.jumpTimerMax));
            if (profile != nullptr && static_cast<float>(RandomInt(100)) < profile->jumpChance &&
                npc.FindJumpRoute(nearDist, farDist)) {
                // The jump lands on the route's landing; a start away from the soldier is run to first (queued
                // last, played first).
                const CWayPointObject* landing = npc.GetJumpLanding();
                const CWayPointObject* start = npc.GetJumpStart();
                CAIComponent::SCommand order;
                order.kind = CAIComponent::KIND_JUMP_TO_WAYPOINT;
                order.waypoint = landing != nullptr ? landing->GetHandle() : WaypointHandle{};
                context.ai.SetOwnOrder(order);
                if (landing != nullptr) {
                    npc.AddJumpToWaypoint(*landing, -1);
                }
                if (start != nullptr && npc.IsRunningToJumpStart()) {
                    npc.AddRunToPoint(start->GetPosition(), start->GetZone(), 0);
                }
                return true;
            }
        }
        if (context.Expired(TIMER_CROUCH_PAUSE) && npc.IsInFrontCone(target, kCrouchConeDegrees)) {
            // Unlike the jump, the pause is armed only on success, so a failed draw is repeated on
            // the next pass that gets here.
            if (profile != nullptr && static_cast<float>(RandomInt(100)) < profile->crouchChance) {
                npc.AddCrouchEnter();
                context.Arm(TIMER_CROUCH_PAUSE, SAttackContext::RandomIn(data.crouchTimerMin, data.crouchTimerMax));
                return true;
            }
        }
    }
    // Both waits must be over: the one after a successful move or action and the one after a
    // failed search.
    if (context.Expired(TIMER_REPOSITION_RETRY) && context.Expired(TIMER_REPOSITION)) {
        Reposition(context, nearDist, farDist, preferred);
    }
    return false;
}

bool COpenFieldAttack::Update(SAttackContext& context) {
    CNPCComponent& npc = context.npc;
    if (context.IsSuspended() || npc.GetMode() == CNPCComponent::MODE_THROW) {
        return false;
    }
    // Comes before the test for immobility, so a soldier that cannot move still reloads.
    if (context.IsReady() && npc.Fire().WeaponLacksAmmo(SAttackContext::kLowAmmoShots) && npc.Reload().StartReload()) {
        return true;
    }
    if (npc.IsImmobile()) {
        return false;
    }
    // These values also serve as the fallback when the data lists profiles but none is in force,
    // since GetEngageDistances then leaves them as they are.
    CAttackBehaviours::SDistances window{kDefaultDistance, kDefaultDistance, kDefaultDistance};
    const bool profiles = !context.data.profiles.empty();
    if (profiles) {
        CAttackBehaviours::GetEngageDistances(context, window);
    }
    // The teleport test keeps a relocation already under way from being started again.
    if (npc.IsHoldingCloak() && !npc.IsFrontActionType(NPCAction::TYPE_TELEPORT) &&
        npc.RelocateAroundTarget(window.nearDist, window.farDist, window.preferred)) {
        npc.ResetActions(true);
        return true;
    }
    // While an order stands, no new move is chosen; it is only checked.
    if (context.ai.GetCurrentOrder().kind != 0) {
        ContinueOrder(context);
        return false;
    }
    if (npc.GetBehaviorState() > CNPCComponent::STATE_ENGAGE) {
        return true;
    }
    bool acted = false;
    if (!npc.IsActionPending()) {
        acted = profiles ? UpdateWithProfiles(context, window.nearDist, window.farDist, window.preferred)
                         : UpdateSimple(context);
    }
    // Read after the choice, so an action queued in this very pass counts. The earlier returns
    // leave the flag as it was.
    m_actionLastFrame = npc.IsActionPending();
    return acted;
}
