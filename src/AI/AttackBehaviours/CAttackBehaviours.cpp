/*
 * Drives a soldier's fighting, one pass per update, in two states: combat at range or from cover,
 * and close combat. Each update wraps the soldier's body in a context and runs Combat or
 * CloseCombat on it. Combat passes crouching and cover to their own behaviours and handles the
 * open field itself. A regular attack needs the request timer run out, a slot, a position to
 * attack from and a chosen attack, in that order. The displaced attacker is stored here rather
 * than in the context, so a later pass can still return its slot.
 */
#include "AI/AttackBehaviours/CAttackBehaviours.h"

#include "AI/CAIComponent.h"
#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CNPCComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAI.h"

#include <algorithm>

namespace {

// Front cone of a melee and of an attack on the target.
constexpr float kAttackConeDegrees = 45.0f;
// Beyond the close radius by this much the target no longer holds the soldier in close combat.
constexpr float kCloseRadiusSlack = 2.5f;

const CComponentAI& DataOf(const CAIComponent& ai) {
    // One shared set of defaults that lives as long as the program, so the context can hold a
    // reference to it.
    static const CComponentAI kDefaults;
    const CComponentAI* data = ai.GetAIData();
    return data != nullptr ? *data : kDefaults;
}

CNPCComponent* NpcOf(const CGameObject& object) {
    return static_cast<CNPCComponent*>(object.GetComponent(COMPONENT_NPC));
}

CAwarenessComponent* AwarenessOf(const CGameObject& object) {
    return static_cast<CAwarenessComponent*>(object.GetComponent(COMPONENT_AWARENESS));
}

} // namespace

// Gives the near, far and preferred distance to the target. Without profiles they come from the
// engage range alone: a range of 10 gives 0, 20 and 10. With profiles the preferred distance
// shrinks from far to near as aggressiveness climbs towards the next profile's threshold.
void CAttackBehaviours::GetEngageDistances(const SAttackContext& context, SDistances& out) {
    if (context.data.profiles.empty()) {
        out.nearDist = 0.0f;
        out.farDist = 2.0f * context.npc.GetEngageRange();
        out.preferred = context.npc.GetEngageRange();
        return;
    }
    const CContainerName* profile = context.Profile();
    // The output is left untouched here, so callers must fill it with usable values beforehand.
    if (profile == nullptr) {
        return;
    }
    // The profiles are ordered by falling threshold: the one before is the next more aggressive one.
    const CContainerName* previous = profile != &context.data.profiles.front() ? profile - 1 : nullptr;
    const float scale = context.ai.GetDistanceScale();
    out.nearDist = scale * profile->nearDistance;
    out.farDist = scale * profile->farDistance;
    // The most aggressive profile has no neighbour to blend towards, and equal thresholds would
    // divide by zero below; both take the middle.
    if (previous == nullptr || previous->threshold == profile->threshold) {
        out.preferred = (out.nearDist + out.farDist) * 0.5f;
        return;
    }
    // From far at the profile's threshold towards near at the threshold of the one before it.
    const float share = (context.ai.GetAggressiveness() - profile->threshold) / (previous->threshold - profile->threshold);
    // With thresholds 0.4 and 0.8, aggressiveness 0.5 gives a share of 0.25; between near 4 and
    // far 12 that is 12 - 0.25 × 8 = 10.
    out.preferred = out.farDist + share * (out.nearDist - out.farDist);
}

// True means the soldier can attack from where it is now. False may also mean that it has just
// begun a dash, a split or a melee approach to get into position, and a later pass has to ask
// again.
bool CAttackBehaviours::TryCloseAttack(SAttackContext& context) {
    CNPCComponent& npc = context.npc;
    CGameObject* target = npc.GetTarget();
    // An AI order stands in for seeing the target, but not for facing it.
    if (context.IsSuspended() || !(npc.IsTargetVisible() || context.HasAIOrder()) ||
        !npc.IsInFrontCone(target, kAttackConeDegrees)) {
        return false;
    }
    const int32_t state = npc.GetBehaviorState();
    // In other states, or with an action pending, the soldier is only asked whether it can attack;
    // no new movement is started.
    if ((state != CNPCComponent::STATE_IDLE && state != CNPCComponent::STATE_ENGAGE) || npc.IsActionPending()) {
        return npc.CanAttackNow();
    }
    // Not while a dash or a split runs or a weapon event of the row is fresh.
    if (npc.IsSuperSpeedActive() || npc.IsSplitActive() || npc.GetWeaponEventFrames() >= 0) {
        return false;
    }
    if (context.data.switchB && npc.HasReadyWeapon()) {
        if (npc.UpdateFireLanesHere()) {
            return true;
        }
        // No lane from here: a dash aside (out of any cover), else the split.
        if (npc.SideStepDash()) {
            // The dash has carried the soldier away from its cover, so the point is given up and
            // the posture returns to standing.
            npc.ReleaseCoverPoint();
            npc.SetCoverState(CNPCComponent::POSTURE_STAND);
        } else {
            npc.StartSplit();
        }
        return false;
    }
    if (target == nullptr) {
        return false;
    }
    if (npc.IsInMeleeReach(target) || npc.CanJumpMelee(false)) {
        return true;
    }
    npc.StartMeleeApproach(false);
    return false;
}

// True only when the current target can be shot from here. If another known object can be, it
// becomes the target but the result is still false, so the caller does not act on the new target
// in this pass.
bool CAttackBehaviours::FindShootableTarget(SAttackContext& context) {
    CNPCComponent& npc = context.npc;
    CGameObject* target = npc.GetTarget();
    const vantor::core::vector3df& here = context.owner.GetPosition();
    if (target != nullptr && npc.UpdateFireLanes(target, here, npc.GetPosture())) {
        return true;
    }
    const CAwarenessComponent* awareness = AwarenessOf(context.owner);
    if (awareness == nullptr) {
        return false;
    }
    for (const CAwarenessComponent::TAwarenessEntry& entry : awareness->GetEntries()) {
        CGameObject* object = entry.object.Get();
        if ((entry.flags & CAwarenessComponent::ENTRY_VALID) == 0 || object == nullptr || object == target) {
            continue;
        }
        if (npc.UpdateFireLanes(object, here, npc.GetPosture())) {
            npc.ChangeTarget(object);
            // The new target's entry may be replaced by the change: the walk ends here.
            break;
        }
    }
    return false;
}

bool CAttackBehaviours::TryMelee(SAttackContext& context, const CGameObject* meleeTarget) {
    CNPCComponent& npc = context.npc;
    // Cleared first so that a refused attempt does not leave the mark of an earlier jump.
    npc.SetMeleeFromJump(false);
    if (npc.CanJumpMelee(false)) {
        // A jump melee skips the checks on target, front cone and sector. For the ordinary one the
        // sector is reserved last, so none is taken when a cheaper check has already failed.
        npc.SetMeleeFromJump(true);
    } else if (meleeTarget == nullptr || npc.GetTarget() != meleeTarget ||
               !npc.IsInFrontCone(meleeTarget, kAttackConeDegrees) || !npc.ReserveMeleeSector()) {
        return false;
    }
    if (npc.RequestMelee()) {
        npc.Fire().StartAttack();
    }
    // True even when the melee request was refused: the pass is spent on melee and the callers
    // stop there.
    return true;
}

bool CAttackBehaviours::TryStartAttack(SAttackContext& context) {
    CNPCComponent& npc = context.npc;
    // The order matters because RequestSlot can displace another attacker, so it is not asked
    // before the timer has run out. A failure after the grant leaves the slot held; Combat
    // releases it further on when the soldier stands free.
    if (!context.Expired(TIMER_SLOT_REQUEST) || !context.RequestSlot() || !TryCloseAttack(context) ||
        !npc.ChooseAttack()) {
        return false;
    }
    npc.Fire().StartAttack();
    context.Arm(TIMER_SLOT_KEEP_ALIVE, context.data.attackTimerMs);
    // The order has been used up by this attack, so it cannot hasten the next one.
    npc.ClearFlags(CNPCComponent::FLAG_AI_ORDER);
    return true;
}

// A run to a waypoint is stopped before the front action is put on hold. LeaveCloseCombat resumes
// what is held here, so the two must be called as a pair.
void CAttackBehaviours::EnterCloseCombat(CNPCComponent& npc) {
    if (npc.IsFrontActionType(NPCAction::TYPE_RUN_TO_WAYPOINT)) {
        npc.StopMoving();
        npc.SetBehaviorState(CNPCComponent::STATE_ENGAGE);
    }
    npc.HoldFrontAction();
    m_ai.SetState(CAIComponent::STATE_CLOSE_COMBAT);
}

void CAttackBehaviours::LeaveCloseCombat(CNPCComponent& npc) {
    npc.ResumeHeldAction();
    m_ai.SetState(CAIComponent::STATE_COMBAT);
}

bool CAttackBehaviours::IsInCloseCombat() const {
    return m_ai.GetState() == CAIComponent::STATE_CLOSE_COMBAT;
}

void CAttackBehaviours::Reset() {
    m_lowCover.Reset();
    m_highCover.Reset();
    m_crouched.Reset();
    m_closeEnemies.clear();
}

SAttackContext CAttackBehaviours::ContextFor(CNPCComponent& npc) {
    return SAttackContext{m_ai, npc, GetAIController(), DataOf(m_ai), *m_ai.GetOwner(), &m_displaced};
}

void CAttackBehaviours::UpdateCombat(int elapsedMs) {
    if (CNPCComponent* body = NpcOf(*m_ai.GetOwner())) {
        SAttackContext context = ContextFor(*body);
        Combat(context, elapsedMs);
    }
}

void CAttackBehaviours::UpdateCloseCombat(int /*elapsedMs*/) {
    if (CNPCComponent* body = NpcOf(*m_ai.GetOwner())) {
        SAttackContext context = ContextFor(*body);
        CloseCombat(context);
    }
}

void CAttackBehaviours::Combat(SAttackContext& context, int elapsedMs) {
    CNPCComponent& npc = context.npc;
    const int32_t posture = npc.GetPosture();
    const bool lowCover = npc.IsInLowCover();
    const bool highCover = npc.IsInHighCover();
    if (!lowCover && !highCover) {
        // Drawn anew on each pass outside cover, so the recheck countdown really starts once the
        // soldier is in cover.
        context.Arm(TIMER_COVER_RECHECK, SAttackContext::RandomIn(3000, 5000));
    }
    // The target hold and the re-evaluation it asks for are the mind's (CAIComponent::UpdateCombat).
    if (posture == CNPCComponent::POSTURE_MACHINE_GUN) {
        return;
    }
    npc.ArmMachineGunTimer();
    CGameObject* melee = npc.FindMeleeTarget();
    if (posture == CNPCComponent::POSTURE_CROUCH) {
        m_crouched.Update(context, elapsedMs, melee != nullptr);
        return;
    }
    // Each behaviour is reset as soon as a pass finds the soldier out of its posture, so no state
    // carries over to the next time.
    m_crouched.Reset();
    if (const CContainerName* profile = context.Profile()) {
        // Redrawn on each pass that gets this far, which excludes crouching, so the countdown can
        // run out only while the soldier is crouched or at a machine gun.
        context.Arm(TIMER_COMBAT, SAttackContext::RandomIn(static_cast<int32_t>(profile->combatTimerMin),
                                                           static_cast<int32_t>(profile->combatTimerMax)));
    }
    if (lowCover) {
        m_lowCover.Update(context, elapsedMs);
        return;
    }
    m_lowCover.Reset();
    if (highCover) {
        m_highCover.Update(context, elapsedMs);
        return;
    }
    m_highCover.Reset();

    // Enemies within the close radius turn the fight into close combat.
    m_closeEnemies.clear();
    m_ai.CollectCloseEnemies(m_closeEnemies);
    const bool frontFree = npc.IsFrontActionType(0) || npc.IsFrontActionType(NPCAction::TYPE_RUN_TO_WAYPOINT);
    // The switch waits for a standing soldier with a ready weapon that is neither reacting nor
    // reloading and whose front action is of type 0 or a run to a waypoint.
    if (!m_closeEnemies.empty() && npc.HasReadyWeapon() && posture == CNPCComponent::POSTURE_STAND &&
        !context.IsSuspended() && frontFree && context.IsReady()) {
        EnterCloseCombat(npc);
        return;
    }
    const bool busy = npc.GetBehaviorScript() != nullptr || npc.GetPendingBehaviorKey() >= 0 ||
                      npc.GetMode() == CNPCComponent::MODE_ATTACK || npc.GetMode() == CNPCComponent::MODE_THROW ||
                      (npc.GetMode() == CNPCComponent::MODE_RELOAD &&
                       npc.GetReloadRow() == npc.AnimRow(NPCAnim::AttackGrenade));
    // The current target is close enough for melee, so gunfire, a throw or a scripted behaviour is
    // broken off to free the soldier for it.
    if (melee != nullptr && npc.GetTarget() == melee && busy) {
        npc.StopWeaponsFiring();
        npc.StopAttack();
    }
    // A cloaked soldier holds its attacks unless its flags allow attacking while invisible.
    const bool mayFight = !npc.IsCloaked() || (npc.GetFlags() & CNPCComponent::FLAG_ATTACK_INVISIBLE) != 0;
    if (context.IsReady() && mayFight) {
        if (!context.IsSuspended() && context.Expired(TIMER_MELEE_PAUSE) && TryMelee(context, melee)) {
            return;
        }
        if (TryStartAttack(context)) {
            return;
        }
    } else if (!context.HasAIOrder()) {
        // While the soldier is not ready the request timer keeps being redrawn, so the wait starts
        // only when it becomes ready. An AI order prevents this delay.
        context.Arm(TIMER_SLOT_REQUEST, SAttackContext::RandomIn(context.data.slotRequestMin, context.data.slotRequestMax));
    }
    // No attack began above, so a soldier standing free returns its slot instead of blocking
    // others.
    if (npc.IsFreeForNewOrder() && npc.GetPosture() == CNPCComponent::POSTURE_STAND) {
        context.ReleaseSlot();
    }
    // Open-field movement is skipped while the soldier is busy with its melee target. It runs when
    // the target is another one, when the target is in reach but no sector around it can be had,
    // or when the soldier is cloaked.
    if (npc.GetTarget() != melee || (melee != nullptr && npc.IsInMeleeReach(melee) && !npc.ReserveMeleeSector()) ||
        npc.IsCloaked()) {
        m_openField.Update(context);
    }
}

void CAttackBehaviours::CloseCombat(SAttackContext& context) {
    CNPCComponent& npc = context.npc;
    CGameObject& owner = context.owner;
    CGameObject* melee = npc.FindMeleeTarget();
    CGameObject* target = npc.GetTarget();
    m_closeEnemies.clear();
    m_ai.CollectCloseEnemies(m_closeEnemies);
    bool leaveAfterwards = false;
    if (!m_closeEnemies.empty()) {
        // The current target is kept while it is among the close enemies, so the soldier does not
        // switch back and forth; otherwise the nearest one is taken, compared by squared distance.
        if (std::find(m_closeEnemies.begin(), m_closeEnemies.end(), target) == m_closeEnemies.end()) {
            const vantor::core::vector3df& here = owner.GetPosition();
            npc.ChangeTarget(*std::min_element(m_closeEnemies.begin(), m_closeEnemies.end(),
                                               [&](const CGameObject* a, const CGameObject* b) {
                                                   return here.getDistanceFromSQ(a->GetPosition()) <
                                                          here.getDistanceFromSQ(b->GetPosition());
                                               }));
        }
    } else {
        // Leaving takes a larger distance than entering, so an enemy at the edge does not flip the
        // state on every pass. With a close radius of 5 the limit would be 7.5, compared as 56.25
        // squared.
        const float reach = CAIComponent::kCloseRadius + kCloseRadiusSlack;
        if (target == nullptr || owner.GetPosition().getDistanceFromSQ(target->GetPosition()) >= reach * reach) {
            LeaveCloseCombat(npc);
            return;
        }
        // The target is in the band between the two radii: close combat goes on for now, but ends
        // below if a slot is granted and no attack comes of it.
        leaveAfterwards = true;
    }
    if (!context.IsReady()) {
        context.Arm(TIMER_SLOT_REQUEST, SAttackContext::RandomIn(context.data.slotRequestMin, context.data.slotRequestMax));
    } else {
        // Not even one shot is left, so reloading comes first. If the reload does not start, the
        // pass goes on and melee is still possible.
        if (npc.Fire().WeaponLacksAmmo(1) && npc.Reload().StartReload()) {
            return;
        }
        if (!context.IsSuspended() && context.Expired(TIMER_MELEE_PAUSE) && TryMelee(context, melee)) {
            return;
        }
        if (context.Expired(TIMER_SLOT_REQUEST) && context.RequestSlot()) {
            if (TryCloseAttack(context) && npc.ChooseAttack()) {
                npc.Fire().StartAttack();
                context.Arm(TIMER_SLOT_KEEP_ALIVE, context.data.attackTimerMs);
                return;
            }
            if (leaveAfterwards) {
                LeaveCloseCombat(npc);
            }
        }
    }
    // Reached only when this pass started no attack, melee or reload.
    if (npc.IsFreeForNewOrder() && npc.GetPosture() == CNPCComponent::POSTURE_STAND) {
        context.ReleaseSlot();
    }
}
