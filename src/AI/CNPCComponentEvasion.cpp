// The soldier under fire: a hit may send it rolling aside (where the mesh has room) or to a new firing position
// around its target, and its mind sends it into cover.
#include "AI/CNPCComponent.h"

#include "AI/CAIComponent.h"
#include "AI/CAIController.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CAiRegionObject.h"
#include "Math/GameRandom.h"
#include "Navigation/CCoverPoint.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentNPC.h"

#include <algorithm>
#include <array>
#include <cmath>

using vantor::core::vector3df;

namespace {

// The roll's cool-down.
constexpr int kRollCooldownTimer = 1;
// While the NPC chases its target for a melee attack, hits do not move it.
constexpr int32_t kWaypointModeMeleeChase = 256;
// A calm soldier (its calm countdown at least this) does not move on a hit unless its mind says so.
constexpr int32_t kCalmToStay = 800;
// A roll point must lie within this height of the NPC and at least this share of the roll away.
constexpr float kRollHeightLimit = 2.0f;
// Measured to the point after it has been projected onto the mesh: a roll 3.0 long needs a landing
// point at least 1.8 away, so a roll against a wall or a mesh edge is refused.
constexpr float kRollShortestShare = 0.6f;
// The calm countdown after a roll: [min, max) ms.
constexpr int32_t kAfterRollCalmMin = 1000;
// Both bounds lie above kCalmToStay, so a hit right after a roll moves the soldier again only once
// the countdown has dropped below 800, unless its AI component may try specials while busy.
constexpr int32_t kAfterRollCalmMax = 1500;
// Navigation move mode of a roll (root motion on the mesh).
constexpr int32_t kRollMoveMode = 2;
// The run to a firing position.
constexpr int32_t kPurposeFiringPosition = 16;
constexpr float kEvasionDegToRad = 0.017453292f;
// Extra room beyond both bodies that a firing position keeps from the target.
constexpr float kPositionClearance = 1.0f;
constexpr float kApproachShare = 0.95f;
// The entry into high cover, and how near (squared) cover must be for a strafing run to it.
constexpr int32_t kPurposeHighCover = 0x1000;
// Compared with a squared distance, so near means within 6 units.
constexpr float kNearCoverSquared = 36.0f;
// Inside a region: steps of a fifth of a small region's larger extent (else 1.5), 25 tries, at least 0.5 away.
constexpr float kRegionSmall = 7.5f;
constexpr float kRegionStep = 1.5f;
constexpr int kRegionStepTries = 25;
constexpr float kRegionStepShortest = 0.5f;

} // namespace

// --- Hits ------------------------------------------------------------------------------------------------

void CNPCComponent::ReactToHit() {
    // The test for a non-negative m_reloadAnim keeps an unset row from matching a grenade row the
    // state set lacks, as both would be negative.
    const bool grenadeThrow =
        m_mode == MODE_RELOAD && m_reloadAnim >= 0 && m_reloadAnim == AnimRow(NPCAnim::AttackGrenade);
    // These cases leave the soldier exactly as it was. The next group of refusals differs in that
    // it also sets m_rangedTimer to -1.
    if (m_waypointMode == kWaypointModeMeleeChase || (m_flags & (FLAG_REACTION | FLAG_SUSPENDED)) != 0 ||
        (m_behaviorState != STATE_IDLE && m_behaviorState != STATE_ENGAGE) || GetBehaviorScript() != nullptr ||
        m_pendingBehaviorScript >= 0 || grenadeThrow || IsFrontTransitionPinned() || m_mode == MODE_ATTACK ||
        m_mode == MODE_THROW || IsReloadingForPosture()) {
        return;
    }
    if (m_ai == nullptr || !m_ai->MayDash() || m_coverState != POSTURE_STAND || IsActionPending()) {
        m_rangedTimer = -1;
        return;
    }
    // A dash aside, or the split, answers the hit before a roll or a new firing position.
    if (SideStepDash() || IsSuperSpeedActive()) {
        return;
    }
    if (StartSplit() || IsSplitActive()) {
        return;
    }
    // A calm soldier stops here. One number is still drawn and dropped on this path, where the
    // path below draws one for the move chance.
    if (!m_ai->MayTrySpecialsWhileBusy() && m_calmTimer >= kCalmToStay) {
        RandomInt(100);
        return;
    }
    const CComponentNPC* data = GetNpcData();
    const float moveChance = data != nullptr ? data->hitMoveChance : 0.0f;
    // RandomInt(100) yields 0 to 99 and the test is strict, so a hitMoveChance of 30 lets the
    // draws 0 to 30 through and stops 31 and above.
    if (moveChance < static_cast<float>(RandomInt(100))) {
        return;
    }
    // The timer restarts before the chance is drawn, so a refused or failed roll also uses up the
    // opportunity. While it is still running, a hit goes straight on to the firing position.
    if (m_rollTimer < 0) {
        StartRollTimer();
        const auto chance = static_cast<int32_t>(m_ai->GetRollChance());
        if (chance >= 1) {
            const int32_t draw = RandomInt(100);
            if (draw <= chance) {
                // The draw that allowed the roll also picks the side tried first. With a chance of
                // 70, a draw of 60 tries right and then left, a draw of 20 left and then right.
                // With a chance below 50 the left side comes first on each roll.
                const bool rolled = draw > 49 ? TryRollRight() || TryRollLeft() : TryRollLeft() || TryRollRight();
                if (rolled) {
                    return;
                }
            }
        }
    }
    ChooseCombatPosition();
}

// --- Rolls -----------------------------------------------------------------------------------------------

bool CNPCComponent::TryRoll(int32_t chance) {
    // Zero has to be refused before the draw, because a draw of 0 would pass the comparison below.
    if (chance <= 0) {
        return false;
    }
    const int32_t draw = RandomInt(100);
    if (chance < draw) {
        return false;
    }
    return draw >= 50 ? TryRollRight() || TryRollLeft() : TryRollLeft() || TryRollRight();
}

bool CNPCComponent::TryRollLeft() {
    return TryRollSide(true);
}

bool CNPCComponent::TryRollRight() {
    return TryRollSide(false);
}

// Tests one side completely before changing anything, so a refusal leaves cover point, cool-down
// and behaviour state alone and the caller can go on to try the other side. Returning true means
// that STATE_ROLL has been requested and UpdateRoll does the rest.
bool CNPCComponent::TryRollSide(bool left) {
    const NPCAnim anim = left ? NPCAnim::RollLeftStand : NPCAnim::RollRightStand;
    const CGameObject* target = GetTarget();
    // The cool-down is one timer for both sides, so a roll to the left also blocks the next one to
    // the right. A target whose team is 0 in its low seven bits gives no reason to roll.
    if (m_ai == nullptr || m_ai->GetAIData() == nullptr || !m_anims.Has(anim) ||
        m_timers[kRollCooldownTimer] > 0.0f || target == nullptr || (m_flags & FLAG_IMMOBILE) != 0 ||
        m_coverState == POSTURE_CROUCH || (target->GetTeam() & 0x7F) == 0 || m_navigation == nullptr) {
        return false;
    }
    CZone* zone = PositionZone(*target);
    if (zone == nullptr) {
        return false;
    }
    const vector3df& here = m_owner->GetPosition();
    vector3df toward = target->GetPosition() - here;
    // With the NPC exactly on its target the direction stays zero. The roll point is then the
    // NPC's own position, and the shortest-share test below turns it down for a roll of positive
    // length.
    if (toward.getLengthSQ() > 0.0f) {
        toward.normalize();
    }
    const float length = left ? m_rollLeftLength : m_rollRightLength;
    // A quarter turn in the ground plane with the height part kept. For a target along (1, 0, 0),
    // left is (0, 1, 0) and right is (0, -1, 0).
    const vector3df side = left ? vector3df(-toward.Y, toward.X, toward.Z) : vector3df(toward.Y, -toward.X, toward.Z);
    const vector3df point = here + side * length;
    vector3df onMesh;
    if (!m_navigation->ProjectOnZoneNavMesh(point, zone, onMesh)) {
        return false;
    }
    const CAIController* controller = GetAIController();
    // The projection may have moved the point onto another floor or back towards the NPC, hence
    // the height and distance tests. Only then is the path asked for, and last whether another
    // body has the place, which is skipped without a controller.
    if (std::fabs(onMesh.Z - here.Z) > kRollHeightLimit ||
        onMesh.getDistanceFrom(here) < kRollShortestShare * length || !m_navigation->IsReachable(here, zone, onMesh) ||
        (controller != nullptr && !controller->IsPositionFree(m_owner, onMesh))) {
        return false;
    }
    // From here on the roll is certain. The cover point is given up because the roll carries the
    // NPC away from it.
    ReleaseCoverPoint();
    m_rollAnim = AnimRow(anim);
    m_rollSide = left ? 1 : 2;
    SetTimer(kRollCooldownTimer, static_cast<float>(m_ai->GetEvasionCooldownMin()),
             static_cast<float>(m_ai->GetEvasionCooldownMax()));
    // What is stored is the wanted point as computed; the projected one served only the tests
    // above.
    m_rollTarget = point;
    m_rollZone = zone;
    SetBehaviorState(STATE_ROLL);
    return true;
}

// The first call in the state starts the roll and returns. Later calls wait until the active
// full-body layer no longer has the roll's row, then hand the body back to the idle and locomotion
// layers.
void CNPCComponent::UpdateRoll() {
    if (!m_stateEntered) {
        m_stateEntered = true;
        // Without a row there is nothing to wait for, so the state is left at once.
        if (m_rollAnim < 0) {
            SetBehaviorState(FreeState());
            return;
        }
        if (m_navigation != nullptr) {
            m_navigation->SetMoveMode(kRollMoveMode);
            m_navigation->StartMotion();
        }
        SetMode(MODE_CALM);
        PlayFullBody(m_rollAnim, -1, 1);
        return;
    }
    const CStatesSetComponent* states = States();
    // The end is read from the state set rather than from a timer, so another row put on the
    // active layer also ends the roll.
    if (states != nullptr && m_layerNonInterruptible >= 0 &&
        states->GetCurrentState(m_layerNonInterruptible) == m_rollAnim) {
        return;
    }
    // The roll's row is over: back on the feet, calm for a moment.
    RestoreUpperBodyIdle();
    ResetTransitions(1);
    StopMoving();
    SetMode(MODE_CALM);
    m_calmTimer = RandomRange(kAfterRollCalmMin, kAfterRollCalmMax);
}

// --- Firing positions ------------------------------------------------------------------------------------

void CNPCComponent::ShuffleAngleOrder(int32_t count, size_t& used) {
    // The count is bounded by half the array because each step needs two slots besides the one for
    // 0. The array must have an odd size for that to fit: nine entries take a count of up to 4.
    count = std::min(std::max(count, 0), static_cast<int32_t>(m_angleOrder.size() / 2));
    used = static_cast<size_t>(2 * count + 1);
    if (m_angleOrder.empty()) {
        used = 0;
        return;
    }
    // 0, -1, 1, -2, 2, ... then shuffled by twenty swaps.
    m_angleOrder[0] = 0;
    // Each k fills a pair of slots: k = 1 writes -1 and 1 into slots 1 and 2, k = 2 writes -2 and
    // 2 into slots 3 and 4. A count of 2 therefore uses five entries.
    for (int32_t k = 1; k <= count; ++k) {
        m_angleOrder[static_cast<size_t>(2 * k - 1)] = -k;
        m_angleOrder[static_cast<size_t>(2 * k)] = k;
    }
    constexpr int kSwaps = 20;
    // Swapping only reorders the entries, so each angle still occurs once and the caller never
    // tests the same one twice in a search.
    for (int i = 0; i < kSwaps; ++i) {
        std::swap(m_angleOrder[static_cast<size_t>(RandomInt(static_cast<int>(used)))],
                  m_angleOrder[static_cast<size_t>(RandomInt(static_cast<int>(used)))]);
    }
}

// Tries directions around the target in random order, starting from the line on which the NPC
// already stands, and runs to the first point that CheckAttackPosition accepts. Returns false when
// no run was queued.
bool CNPCComponent::ChooseCombatPosition() {
    CGameObject* target = GetTarget();
    const CComponentNPC* data = GetNpcData();
    if (target == nullptr || data == nullptr || (m_flags & FLAG_IMMOBILE) != 0 || m_coverState == POSTURE_CROUCH) {
        return false;
    }
    // A linked region is binding: if no point in it will do, the search does not fall back to the
    // ring around the target.
    if (m_ai != nullptr && m_ai->GetLinkedRegion() != nullptr) {
        return ChooseRegionPosition(m_ai->GetLinkedRegion());
    }
    CZone* zone = PositionZone(*target);
    if (zone == nullptr) {
        return false;
    }
    // The calm ends as soon as a search begins, even if it finds nothing.
    if (m_calmTimer >= 0) {
        m_calmTimer = -1;
    }
    const vector3df& there = target->GetPosition();
    const float distance = there.getDistanceFrom(m_owner->GetPosition());
    const vector3df away = distance > 0.0f ? (m_owner->GetPosition() - there) / distance : vector3df();
    const float engage = GetEngageRange();
    // From beyond the engage range it aims a little inside it: with a range of 20 and the target
    // 30 away, the preferred distance is 19. From within the range it is the full 20.
    const float preferred = distance > engage ? kApproachShare * engage : engage;
    const float radius = m_owner->GetCollisionRadius();
    const float closest = target->GetCollisionRadius() + radius + kPositionClearance;
    // The nearer the NPC, the wider the angle, so that sidesteps do not shrink with the distance:
    // a step of 10 degrees at range 20 becomes 20 degrees at distance 10, before clamping. The
    // inner max keeps the upper bound from falling below the lower one, which std::clamp does not
    // allow.
    const float step = distance > 0.0f
                           ? std::clamp(data->positionAngleStep * engage / distance, data->positionAngleMin,
                                        std::max(data->positionAngleMin, data->positionAngleMax))
                           : 0.0f;
    size_t used = 0;
    ShuffleAngleOrder(data->positionAngleCount, used);
    for (size_t i = 0; i < used; ++i) {
        const float radians = static_cast<float>(m_angleOrder[i]) * step * kEvasionDegToRad;
        const vector3df turned(away.X * std::cos(radians) - away.Y * std::sin(radians),
                               away.X * std::sin(radians) + away.Y * std::cos(radians), away.Z);
        // Without a pattern in the record, half of the eight equally likely entries keep the
        // preferred distance and the others shift it by 3 or 6 body radii either way. The shift is
        // scaled by positionDistance below.
        const float unit =
            data->positionPattern.empty()
                ? std::array<float, 8>{0.0f, -3.0f * radius, 3.0f * radius, 0.0f, 0.0f, -6.0f * radius, 0.0f,
                                       6.0f * radius}[static_cast<size_t>(RandomInt(8))]
                : data->positionPattern[static_cast<size_t>(RandomInt(static_cast<int>(data->positionPattern.size())))]
                      .distance;
        float reach = preferred + unit * data->positionDistance;
        // A shift that would bring the bodies too close is dropped altogether rather than cut to
        // the limit.
        if (reach < closest) {
            reach = preferred;
        }
        vector3df point = there + turned * reach;
        if (CheckAttackPosition(point, false, zone, nullptr, 0.0f)) {
            RunToFiringPosition(point, target->GetZone());
            return true;
        }
    }
    return false;
}

bool CNPCComponent::FindRegionPoint(const CAiRegionObject& region, vector3df& point) {
    const vector3df& here = m_owner->GetPosition();
    if (region.Contains(here)) {
        // Short steps around where the NPC stands.
        const vector3df extents = region.GetExtents();
        const float larger = std::max(extents.X, extents.Y);
        // A region 5 by 4 gives a step of 1.0, one 10 by 4 the fixed 1.5.
        const float step = larger < kRegionSmall ? larger / 5.0f : kRegionStep;
        for (int attempt = 0; attempt < kRegionStepTries; ++attempt) {
            const float radians = static_cast<float>(RandomInt(360)) * kEvasionDegToRad;
            point = here + vector3df(std::cos(radians), std::sin(radians), 0.0f) * step;
            if (CheckAttackPosition(point, false, region.GetZone(), &region, kRegionStepShortest)) {
                return true;
            }
        }
    }
    // Reached when the NPC stands outside the region, or when none of the short steps around it
    // passed.
    return FindRegionBoxPoint(region, point);
}

bool CNPCComponent::ChooseRegionPosition(const CAiRegionObject* region) {
    vector3df point;
    if (region == nullptr || !FindRegionPoint(*region, point)) {
        return false;
    }
    RunToFiringPosition(point, region->GetZone());
    return true;
}

void CNPCComponent::RunToFiringPosition(const vector3df& point, CZone* zone) {
    ReleaseCoverPoint();
    m_destination = point;
    m_destinationZone = zone;
    SetMode(GetTarget() != nullptr ? MODE_ENGAGED : MODE_CALM);
    // A mesh with directional running can keep a run to a point; without those layers it runs as
    // to a waypoint.
    if (m_anims.Layers().directionalRun >= 0 || m_anims.Layers().blendDirMove >= 0) {
        AddRunToPoint(point, zone, kPurposeFiringPosition);
    } else {
        AddRunToWaypoint(point, zone, kPurposeFiringPosition, -1, vector3df());
    }
}

// --- Cover runs ------------------------------------------------------------------------------------------

int32_t CNPCComponent::GoToCover(int32_t /*mode*/) {
    // Returns 0 when no way to cover was started, 1 when walking there and 2 when dashing.
    if ((m_flags & FLAG_IMMOBILE) != 0 || m_ai == nullptr || !m_ai->SeeksCoverInTheOpen()) {
        return 0;
    }
    const CGameObject* target = GetTarget();
    // The first search names no zone; only if it fails is the target's zone searched, which needs
    // a target.
    if (!FindAdvanceCoverPoint(false, nullptr) &&
        (target == nullptr || !FindAdvanceCoverPoint(false, target->GetZone()))) {
        return 0;
    }
    const CCoverPoint* point = GetCoverPoint();
    const CComponentNPC* data = GetNpcData();
    if (point == nullptr || data == nullptr) {
        return 0;
    }
    // A soldier with the dash may dash there by its chance; one that only ever dashes never runs to cover.
    if (m_ai->DashesToCover()) {
        // The draw is 0 to 99, so a chance of 100 passes each time and 0 never does. At 100 a dash
        // that cannot start ends the attempt, while a lower chance goes on to walk.
        if (RandomInt(100) < data->superSpeedToCoverChance && StartSuperSpeedDash(point->GetPosition(), false, true)) {
            return 2;
        }
        if (data->superSpeedToCoverChance >= 100) {
            return 0;
        }
    }
    CZone* zone = point->GetOwner() != nullptr ? point->GetOwner()->GetZone() : m_owner->GetZone();
    if (!MoveTo(point->GetPosition(), zone, false, false, false)) {
        return 0;
    }
    // The side of the cover it arrives on: where the path's last leg turns against the cover's facing.
    vector3df arrival;
    if (m_navigation != nullptr) {
        m_navigation->GetFinalDirection(arrival);
    }
    // With the cover facing (1, 0, 0) and the last leg along (0, 1, 0), the product's Z is 1 and
    // the side is left. A zero direction gives 0 and so the right side.
    m_coverLeft = point->GetFacing().crossProduct(arrival).Z > 0.0f;
    return 1;
}

// Takes the given point, or has GoToCover find one, then queues the entry animation and the
// movement that leads to it. False means that nothing was queued here.
bool CNPCComponent::TakeCover(CCoverPoint* point) {
    if (point != nullptr) {
        HoldCoverPoint(point);
        // A soldier locked in cover has its lock moved to the new point, so that lock and held
        // point agree.
        if (m_ai != nullptr && m_ai->IsLockedInCover()) {
            m_ai->SetLockedCoverPoint(point);
        }
    } else if (GoToCover(0) == 0) {
        // No cover could be reached, so the soldier returns to its free state instead of waiting
        // for an entry.
        SetBehaviorState(FreeState());
        return false;
    }
    CCoverPoint* cover = GetCoverPoint();
    if (cover == nullptr) {
        return false;
    }
    const bool low = (cover->GetFlags() & CCoverPoint::LOW) != 0;
    // Low cover entered from the left turns the soldier against the cover's facing; from the
    // right, and in high cover, it takes the facing as it is.
    const vector3df facing = low && m_coverLeft ? -cover->GetFacing() : cover->GetFacing();
    m_facingTurnPending = low;
    const int32_t row = low ? AnimRow(m_coverLeft ? NPCAnim::EnterCoverLeft : NPCAnim::EnterCoverRight)
                            : AnimRow(NPCAnim::HighCoverEnter);
    // Only the entry into low cover is pinned.
    const uint32_t flags = low ? static_cast<uint32_t>(NPCAction::FLAG_PINNED) : 0u;
    const int32_t param = low ? kPurposeCover : kPurposeHighCover;
    const vector3df& position = cover->GetPosition();
    CZone* zone = cover->GetOwner() != nullptr ? cover->GetOwner()->GetZone() : m_owner->GetZone();
    AddFullBodyTransitionWithDestination(row, flags, param, position, facing);
    // Queued in front of the entry: the way there.
    if (m_ai != nullptr && m_ai->DashesToCover()) {
        AddSuperSpeed(position, 0, param);
    } else if (GetTarget() != nullptr && position.getDistanceFromSQ(m_owner->GetPosition()) <= kNearCoverSquared) {
        AddRunToPoint(position, zone, param);
    } else {
        AddRunToWaypoint(position, zone, param, -1, position);
    }
    return true;
}
