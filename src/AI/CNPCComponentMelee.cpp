// The soldier's melee: whether its target is within reach of a blow, the blow itself, and the place in the
// ring around the target it holds while it fights there.
#include "AI/CNPCComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "Level/CLevel.h"
#include "Math/GameRandom.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentNPC.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/CTargetableComponent.h"
#include "Player/TDamageInfo.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

// The reach of a blow beyond the target's radius, per unit of the NPC's scale.
constexpr float kMeleeReach = 3.5f;
// Compared only with the low seven bits of a team value, so a team of 0x81 matches as well as 1.
constexpr int32_t kTeamOfPlayers = 1;
// This and the next constant are kinds of damage, not amounts; the amount comes from the NPC's
// record.
constexpr int32_t kDamageMelee = 5;
constexpr int32_t kDamageJumpMelee = 6;
// Farther than this from its place the NPC must stand somewhere free to count as there.
constexpr float kOnSectorSq = 0.25f;
// A target that moved less than this (squared) since the last frame stands still.
constexpr float kStillTargetSq = 0.0025f;
// Between two melee approaches the ranged weapon gets this long, in milliseconds.
constexpr int32_t kRangedPauseMin = 3000;
constexpr int32_t kRangedPauseMax = 6000;
constexpr int32_t kMeleeWaypointMode = 0x100;
// Between two re-plans of a melee approach.
constexpr int kMeleeReplanTimer = 26;
constexpr float kMeleeReplanMs = 300.0f;
// The run re-plans from where it is, keeping its way so far.
constexpr uint32_t kRunReplanFlag = 0x10000;
// Already this near the place on each axis, the NPC is there.
constexpr float kOnSectorAxis = 0.1f;

// Neither stands above the other's head.
bool HeightsOverlap(const CGameObject& a, const CGameObject& b) {
    // Touching counts as overlap: with a at Z 0 and 2 high, b at Z 2 passes and b at Z 2.1 does
    // not.
    return b.GetPosition().Z <= a.GetPosition().Z + a.GetCollisionHeight() &&
           a.GetPosition().Z <= b.GetPosition().Z + b.GetCollisionHeight();
}

} // namespace

// A blow needs a target that is visible now, overlaps in height, is near enough and lies inside
// the view cone. A null object gets no awareness entry and so fails the first test.
bool CNPCComponent::IsInMeleeReach(const CGameObject* object) const {
    const auto* awareness = static_cast<const CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
    const CAwarenessComponent::TAwarenessEntry* entry =
        awareness != nullptr && object != nullptr ? awareness->FindTargetEntry(object) : nullptr;
    if (entry == nullptr || (entry->flags & CAwarenessComponent::ENTRY_VISIBLE) == 0 ||
        !HeightsOverlap(*m_owner, *object)) {
        return false;
    }
    // The target's radius is added unscaled. A radius of 0.5 gives a reach of 4 at scale 1,
    // compared below as 16, and 7.5 at scale 2.
    const float reach = object->GetCollisionRadius() + kMeleeReach * m_owner->GetScale().X;
    if (m_owner->GetPosition().getDistanceFromSQ(object->GetPosition()) > reach * reach) {
        return false;
    }
    // Only the horizontal direction matters for facing. If the two stand exactly above one another
    // the vector stays zero and the dot product is 0, so the result then depends on the sign of
    // m_viewConeCos.
    vector3df to = object->GetPosition() - m_owner->GetPosition();
    to.Z = 0.0f;
    if (to.getLengthSQ() > 0.0f) {
        to.normalize();
    }
    return to.dotProduct(m_owner->GetForwardAxis()) >= m_viewConeCos;
}

// Reach is tested again when the blow lands, so a target that has died, stepped away or gone out
// of sight takes no damage.
void CNPCComponent::ApplyMeleeHit(bool jumpHit) {
    CGameObject* target = GetTarget();
    const CComponentNPC* data = GetNpcData();
    if (target == nullptr || target->IsDead() || data == nullptr || !IsInMeleeReach(target)) {
        return;
    }
    // Knocked down or still getting up, the soldier's blow lands nowhere.
    const auto* ragdoll =
        static_cast<const CPhysicsRagdollComponent*>(m_owner->GetComponent(CPhysicsRagdollComponent::kTypeId));
    // An NPC without a ragdoll component skips this test and can strike.
    if (ragdoll != nullptr && (ragdoll->GetState() == CPhysicsRagdollComponent::STATE_KNOCKED_DOWN ||
                               ragdoll->GetState() == CPhysicsRagdollComponent::STATE_GETTING_UP)) {
        return;
    }
    TDamageInfo damage;
    damage.amount = data->meleeDamage;
    damage.kind = jumpHit ? kDamageJumpMelee : kDamageMelee;
    target->ApplyDamage(&damage, false, false);
}

// True means the NPC holds a place around its target and may fight from where it stands. When the
// position test at the end fails, the place stays reserved although the result is false.
bool CNPCComponent::ReserveMeleeSector() {
    CGameObject* target = GetTarget();
    auto* targetable =
        target != nullptr ? static_cast<CTargetableComponent*>(target->GetComponent(COMPONENT_TARGETABLE)) : nullptr;
    if (targetable == nullptr) {
        return false;
    }
    // A sector number only has meaning for the target it was taken on. After a change of target, a
    // held sector 3 is passed as -1, and the search starts without a place to keep.
    const int32_t kept = m_meleeSectorHolder.Get() == target ? m_meleeSector : -1;
    const int32_t sector = targetable->FindMeleeSector(m_owner, kept);
    if (sector < 0) {
        return false;
    }
    if (sector != kept) {
        // The old place is given back before the two fields that record it are overwritten;
        // otherwise it would stay marked as taken.
        FreeMeleeSector();
        targetable->SetMeleeSectorTaken(sector, true);
        m_meleeSector = sector;
        m_meleeSectorHolder = target->GetHandle();
    }
    // The limit is half a unit: 0.4 away gives 0.16 and passes at once, while 0.6 gives 0.36 and
    // needs a free position. Without a controller there is nothing to ask, and the position is
    // accepted.
    if (m_owner->GetPosition().getDistanceFromSQ(targetable->GetMeleeSectorPos(sector)) > kOnSectorSq) {
        const CAIController* controller = GetAIController();
        return controller == nullptr || controller->IsPositionFree(m_owner, m_owner->GetPosition());
    }
    return true;
}

// More than a query: once the target proves reachable, the destination and its zone are
// overwritten, even if the line of fire then fails.
bool CNPCComponent::CanJumpMelee(bool checkLineOfFire) {
    CGameObject* target = GetTarget();
    if ((m_flags & FLAG_IMMOBILE) != 0 || target == nullptr || !target->IsPlayer() ||
        !m_anims.Has(NPCAnim::AttackMeleeFromJump) || m_navigation == nullptr) {
        return false;
    }
    const vector3df& here = m_owner->GetPosition();
    const vector3df& there = target->GetPosition();
    const float d = here.getDistanceFromSQ(there);
    // With a jump length of 8, d must be below 64. At 16 or less, which is within 4 units, the
    // target must also have moved at least 0.05 since m_lastTargetPos.
    const float reach = m_meleeJumpLength;
    if (d >= reach * reach) {
        return false;
    }
    // A target standing still close by is hit on foot, not jumped at.
    if (d <= 0.25f * reach * reach && there.getDistanceFromSQ(m_lastTargetPos) < kStillTargetSq) {
        return false;
    }
    // The target's zone is preferred; the NPC's own serves when the target stands in a zone
    // without a navigation mesh.
    CZone* zone = GroundNavigationComponent::ZoneHasNavMesh(target->GetZone())    ? target->GetZone()
                  : GroundNavigationComponent::ZoneHasNavMesh(m_owner->GetZone()) ? m_owner->GetZone()
                                                                                  : nullptr;
    if (zone == nullptr || !m_navigation->IsReachable(here, zone, there)) {
        return false;
    }
    m_destination = there;
    m_destinationZone = target->GetZone();
    return !checkLineOfFire || HasLineOfFire(target, here, POSTURE_COVER, false);
}

// True means the NPC is already at its reserved place or a run there has been queued. Only an
// empty queue or a waypoint run at its front may be replaced; other orders refuse the approach.
bool CNPCComponent::StartMeleeApproach(bool halveRangedTimer) {
    const NPCAction* front = GetQueuedAction(0);
    if ((m_flags & FLAG_IMMOBILE) != 0 || (front != nullptr && front->type != NPCAction::TYPE_RUN_TO_WAYPOINT)) {
        return false;
    }
    // The ranged weapon goes first while its time lasts.
    if (m_rangedTimer >= 0 && (m_flags & FLAG_USE_RANGED_WEAPONS) != 0 && HasReadyWeapon()) {
        if (halveRangedTimer) {
            // Repeated requests shorten the wait, 4000 to 2000 to 1000, but halving never takes
            // the timer below zero, so it cannot end the wait by itself.
            m_rangedTimer /= 2;
        }
        return false;
    }
    // Restarted before a place is found, so a failed attempt also has to sit out the pause while a
    // ranged weapon is ready.
    m_rangedTimer = RandomRange(kRangedPauseMin, kRangedPauseMax);
    FreeMeleeSector();
    CGameObject* target = GetTarget();
    auto* targetable =
        target != nullptr ? static_cast<CTargetableComponent*>(target->GetComponent(COMPONENT_TARGETABLE)) : nullptr;
    const int32_t sector = targetable != nullptr ? targetable->FindMeleeSector(m_owner, -1) : -1;
    if (sector < 0) {
        return false;
    }
    // Reserved before the move is tried, so the failure path below has to give it back.
    targetable->SetMeleeSectorTaken(sector, true);
    m_meleeSector = sector;
    m_meleeSectorHolder = target->GetHandle();
    m_waypointMode = kMeleeWaypointMode;
    m_destination = targetable->GetMeleeSectorPos(sector);
    m_destinationZone = target->GetZone();
    // Each axis is tested on its own: an offset of 0.1, 0.1, 0 passes although it is about 0.14
    // long. The place stays reserved, and the queue is left alone.
    const vector3df offset = m_owner->GetPosition() - m_destination;
    if (std::fabs(offset.X) <= kOnSectorAxis && std::fabs(offset.Y) <= kOnSectorAxis &&
        std::fabs(offset.Z) <= kOnSectorAxis) {
        return true;
    }
    // Tried before the queue is cleared, so a place that cannot be reached does not cost the NPC
    // its present orders.
    if (!MoveTo(m_destination, m_destinationZone, false, false, false)) {
        if (m_queueLength == 0) {
            SetBehaviorState(STATE_ENGAGE);
        }
        FreeMeleeSector();
        return false;
    }
    // Clearing must come before the run is added, or the new run would be dropped with the old
    // actions.
    ClearActions(false);
    SetBehaviorState(FreeState());
    AddRunToWaypoint(m_destination, m_destinationZone, kPurposeMeleeApproach, -1, target->GetPosition());
    return true;
}

// The first player-team object within reach wins; failing that, the last other one in the list.
// Facing is not tested, and a heard or recently seen object counts, so the result may still fail
// IsInMeleeReach.
CGameObject* CNPCComponent::FindMeleeTarget() const {
    const auto* awareness = static_cast<const CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
    const CLevel* level = GetLevel();
    if (awareness == nullptr || level == nullptr) {
        return nullptr;
    }
    // Seen now or recently, or heard.
    constexpr uint32_t kNoticed =
        CAwarenessComponent::ENTRY_VISIBLE | CAwarenessComponent::ENTRY_AWARE | CAwarenessComponent::ENTRY_RECENT;
    const vector3df eye = m_owner->GetPosition() + vector3df(0.0f, 0.0f, m_owner->GetCollisionHeight());
    CGameObject* last = nullptr;
    for (const CAwarenessComponent::TAwarenessEntry& entry : awareness->GetEntries()) {
        CGameObject* object = entry.object.Get();
        if ((entry.flags & CAwarenessComponent::ENTRY_VALID) == 0 || (entry.flags & kNoticed) == 0 ||
            object == nullptr || !HeightsOverlap(*m_owner, *object)) {
            continue;
        }
        const float reach = object->GetCollisionRadius() + kMeleeReach * m_owner->GetScale().X;
        if (m_owner->GetPosition().getDistanceFromSQ(object->GetPosition()) > reach * reach) {
            continue;
        }
        const vector3df head = object->GetPosition() + vector3df(0.0f, 0.0f, object->GetCollisionHeight());
        vector3df hit;
        vector3df normal;
        // A hit blocks the view only when it is nearer than the head; the ray runs from the top of
        // one collision height to the top of the other.
        if (level->RayCast(eye, head - eye, hit, normal, kLevelRayGroup, kLevelSightMask) &&
            eye.getDistanceFromSQ(hit) < eye.getDistanceFromSQ(head)) {
            continue;
        }
        if ((object->GetTeam() & 0x7F) == kTeamOfPlayers) {
            return object;
        }
        last = object;
    }
    return last;
}

void CNPCComponent::UpdateMeleeApproach(NPCAction& action) {
    CGameObject* target = GetTarget();
    if (target == nullptr) {
        return;
    }
    // Reach is tested first because reserving changes which place is held; that should happen only
    // when a blow is possible.
    if (IsInMeleeReach(target) && ReserveMeleeSector()) {
        action.status = NPCAction::STATUS_DONE;
        return;
    }
    // Waiting needs both a running timer and a moving NPC, so one that has stopped early goes on
    // to the checks below at once.
    if (m_timers[kMeleeReplanTimer] >= 0.0f && m_navigation != nullptr && m_navigation->IsMoving()) {
        return;
    }
    // The intermediate point holds the target's position from the last plan. While it is exactly
    // unchanged, the chosen place still fits.
    if (target->GetPosition() == action.intermediate) {
        return;
    }
    FreeMeleeSector();
    auto* targetable = static_cast<CTargetableComponent*>(target->GetComponent(COMPONENT_TARGETABLE));
    const int32_t sector = targetable != nullptr ? targetable->FindMeleeSector(m_owner, -1) : -1;
    if (sector < 0) {
        action.status = NPCAction::STATUS_FAILED;
        return;
    }
    targetable->SetMeleeSectorTaken(sector, true);
    m_meleeSector = sector;
    m_meleeSectorHolder = target->GetHandle();
    action.destination = targetable->GetMeleeSectorPos(sector);
    action.zone = target->GetZone();
    action.flags |= NPCAction::FLAG_ROW_OR_DESTINATION;
    action.intermediate = target->GetPosition();
    // An action not yet started simply picks up the new destination. One under way also needs the
    // re-plan flag, and a running or held one is restarted to act on it.
    if (action.status != NPCAction::STATUS_NEW) {
        action.flags |= kRunReplanFlag;
        if (action.status == NPCAction::STATUS_RUNNING || action.status == NPCAction::STATUS_HELD) {
            action.status = NPCAction::STATUS_RESTART;
        }
    }
    m_timers[kMeleeReplanTimer] = kMeleeReplanMs;
}

// This only records the request and its animation row; no damage is done here. It is refused while
// the current action cannot be interrupted.
bool CNPCComponent::RequestMelee() {
    NPCAction* current = m_currentAction >= 0 ? &m_actionPool[static_cast<size_t>(m_currentAction)] : nullptr;
    if (current != nullptr && !current->IsInterruptible()) {
        return false;
    }
    // The row is looked up before the current action is touched, so a missing animation leaves
    // that action undisturbed.
    const int32_t row = AnimRow(m_meleeFromJump ? NPCAnim::AttackMeleeFromJump : NPCAnim::AttackMelee);
    if (row < 0) {
        return false;
    }
    if (current != nullptr &&
        (current->status == NPCAction::STATUS_RUNNING || current->status == NPCAction::STATUS_HELD)) {
        current->status = NPCAction::STATUS_RESTART;
    }
    m_attackAnim = row;
    m_meleeRequested = true;
    return true;
}

// --- The target's body -------------------------------------------------------------------------------------

bool CNPCComponent::FindRagdollAimPoint(const CGameObject& target, bool head, vector3df& out) {
    // Ragdoll bodies by id.
    constexpr int32_t kChestBody = 2;
    constexpr int32_t kHeadBody = 3;
    const auto* targetable = static_cast<const CTargetableComponent*>(target.GetComponent(COMPONENT_TARGETABLE));
    // On this and the next failure the output is not written, so the caller must have its own aim
    // point to fall back on.
    if (targetable == nullptr || !targetable->HasRagdoll()) {
        return false;
    }
    // The bone wherever the physics or the animation has put it, in place of the capsule's point.
    const vantor::Ptr<vantor::scene::ISceneNode> bone = targetable->GetRagdollBodyNode(head ? kHeadBody : kChestBody);
    if (!bone) {
        return false;
    }
    out = bone->getAbsolutePosition();
    return true;
}
