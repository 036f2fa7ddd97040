// The soldier's own paths: starting a walk along a planned path, finding and reserving a jump route (a pair of
// linked waypoints whose landing gives a line of fire on the target), and the teleport to a fresh firing
// position around the target or inside a region.
#include "AI/CNPCComponent.h"

#include "AI/CAIComponent.h"
#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CAiRegionObject.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Math/GameRandom.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentNPC.h"
#include "Player/CHealthComponent.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using vantor::core::vector3df;

namespace {

// The straight line to a jump start may be this much longer than the longest path walked to it.
constexpr float kJumpStartSlack = 1.3f;
// Given to the navigation component and also sent along with the move mode command, so both sides
// use the same mode for a path walk.
constexpr int32_t kMoveModePath = 1;
constexpr int32_t kNpcCommandMoveTo = 13;
constexpr int32_t kNpcCommandMoveMode = 14;
constexpr int32_t kNpcCommandFacing = 16;
// Candidates on another floor than the target (height apart) are refused.
constexpr float kFloorGap = 6.0f;
// A candidate this near the NPC on every axis is where it stands.
constexpr float kSameSpot = 0.000001f;
// How far above and below a candidate the ground is looked for.
constexpr float kGroundProbe = 3.0f;
// A relocation shorter than this is no move.
constexpr float kMinRelocation = 0.5f;
// Bounds the random search in a region's box: after five refused draws FindRegionBoxPoint gives
// up.
constexpr int kRegionTries = 5;
constexpr float kRelocationDegToRad = 0.017453292f;

// A sortable reference to one of the zone's waypoint entries. It owns nothing and points into the
// zone's vector, so it is valid just as long as that vector isn't resized; FindJumpRoute drops the
// list when it returns.
struct SWaypointCandidate {
    TWayPoint* entry;
    // Squared distance from the NPC, so limits compared with it must be squared too.
    float key;
};

} // namespace

// Starts the walk to a point and tells the peers about it. False means no path was found and a
// movement under way was stopped. With blendCheck, the direction of an ongoing move isn't snapped
// to the new path while the soldier is busy.
bool CNPCComponent::MoveTo(const vector3df& point, CZone* zone, bool blendCheck, bool keepPath, bool append) {
    if (m_navigation == nullptr) {
        return false;
    }
    vector3df pathEnd;
    bool busy = m_navigation->GetPathEnd(pathEnd);
    CStatesSetComponent* states = States();
    if (blendCheck && states != nullptr) {
        const int root = states->FindTransitional("AnimRoot");
        const int lower = states->FindTransitional("LowerBody");
        const int select = states->FindTransitional("MoveSelect");
        // A negative index means the graph lacks that blend. AnimRoot and LowerBody must exist and
        // be unfinished for the soldier to count as busy through blending; a missing MoveSelect is
        // no obstacle.
        if (root >= 0 && lower >= 0 && states->GetTransitionProgress(root) < 1.0f &&
            (select < 0 || states->GetTransitionProgress(select) < 1.0f)) {
            busy = busy || states->GetTransitionProgress(lower) < 1.0f;
        }
    }
    // With keepPath a query already under way carries on; otherwise the old one is thrown away
    // before the next call asks for a path.
    if (!keepPath) {
        m_navigation->ResetPathQuery();
    }
    // Nothing of the new move has been stored or sent yet, so a failure leaves m_moveTarget as it
    // was.
    if (!m_navigation->ContinuePathTo(point, zone, false)) {
        if (m_navigation->IsMoving()) {
            StopMoving();
        }
        return false;
    }
    if (append) {
        m_navigation->AppendPathTo(point, zone, false);
    }
    m_moveTarget = point;
    m_navigation->SetMoveMode(kMoveModePath);
    m_navigation->StartMotion();
    // The zone for the command falls back to the owner's, and its id to -1 when there is neither.
    // Navigation above was given the zone exactly as passed in.
    const CZone* idZone = zone != nullptr ? zone : m_owner->GetZone();
    NPCCParams move;
    move.i1 = idZone != nullptr ? idZone->GetId() : -1;
    move.A = point;
    move.B = m_owner->GetPosition();
    SendNpcCommand(kNpcCommandMoveTo, move);
    SendNpcCommand(kNpcCommandMoveMode, kMoveModePath, m_owner->GetPosition());
    // Without the blend check the direction is taken from the path at once and the facing is sent
    // as well, unless the path is being kept. With it, the direction changes only if the soldier
    // wasn't busy, and no facing is sent.
    if (!blendCheck) {
        if (!keepPath) {
            m_navigation->UpdateMoveDirFromPath();
            SendNpcCommand(kNpcCommandFacing, 0, m_owner->GetForwardAxis());
        }
    } else if (!busy) {
        m_navigation->UpdateMoveDirFromPath();
    }
    if (states != nullptr) {
        if (const int lower = states->FindTransitional("LowerBody"); lower >= 0) {
            states->StartTransition(lower, -1, -1, 1);
        }
    }
    return true;
}

// Looks for a free waypoint whose link leads to a landing within the distances and with a line of
// fire. Starts are tried nearest first and the first fit wins. On success both ends stay marked as
// taken until ReleaseJumpRoute, so whoever calls this must see that it follows.
bool CNPCComponent::FindJumpRoute(float minDist, float maxDist) {
    CGameObject* target = GetTarget();
    CZone* zone = m_owner->GetZone();
    const CComponentNPC* data = GetNpcData();
    if (target == nullptr || zone == nullptr || data == nullptr || m_navigation == nullptr) {
        return false;
    }
    const vector3df& here = m_owner->GetPosition();
    // The walk is over an index of the zone's entries, so that another search never sees them reordered.
    std::vector<TWayPoint>& entries = zone->GetWaypointEntries();
    std::vector<SWaypointCandidate> index;
    index.reserve(entries.size());
    for (TWayPoint& entry : entries) {
        if (entry.waypoint != nullptr) {
            index.push_back({&entry, here.getDistanceFromSQ(entry.waypoint->GetPosition())});
        }
    }
    // Starts at equal distance keep the order they have in the zone, so the choice between them is
    // repeatable.
    std::stable_sort(index.begin(), index.end(),
                     [](const SWaypointCandidate& a, const SWaypointCandidate& b) { return a.key < b.key; });
    const CAiRegionObject* region = m_ai != nullptr ? m_ai->GetLinkedRegion() : nullptr;
    const CAIController* controller = GetAIController();
    // With a longest path of 10 the straight line may be up to 13, compared below as 169 against
    // the squared key.
    const float straightLimit = kJumpStartSlack * data->jumpStartMaxPath;
    for (const SWaypointCandidate& candidate : index) {
        TWayPoint& start = *candidate.entry;
        const CWayPointObject* linked = start.waypoint->GetNextWaypoint();
        if (start.taken != 0 || linked == nullptr) {
            continue;
        }
        // The landing has to be in the same zone's list, since its taken mark sits on that entry.
        // A link leading out of the zone is therefore passed over.
        const auto landingAt = std::find_if(entries.begin(), entries.end(),
                                            [&](const TWayPoint& entry) { return entry.waypoint == linked; });
        if (landingAt == entries.end()) {
            continue;
        }
        TWayPoint& landing = *landingAt;
        const vector3df& landingPosition = linked->GetPosition();
        // The region binds the landing alone; the start of the jump may lie outside it.
        if ((region != nullptr && !region->Contains(landingPosition)) ||
            candidate.key > straightLimit * straightLimit) {
            continue;
        }
        const float fromTarget = landingPosition.getDistanceFromSQ(target->GetPosition());
        if (fromTarget < minDist * minDist || fromTarget > maxDist * maxDist || landing.taken != 0 ||
            (controller != nullptr && !controller->IsPositionFree(m_owner, landingPosition))) {
            continue;
        }
        // Fire is tested from the landing, not from the start, and for the posture the soldier has
        // now.
        if (!UpdateFireLanes(target, landingPosition, m_coverState)) {
            continue;
        }
        // Planning the path comes after the tests that need none. This is the navigation
        // component's MoveTo, not the soldier's own, so no command is sent and m_moveTarget stays.
        if (!m_navigation->MoveTo(start.waypoint->GetPosition(), zone)) {
            continue;
        }
        const float pathLength = m_navigation->GetPathLength(here, nullptr);
        if (pathLength > data->jumpStartMaxPath) {
            continue;
        }
        m_jumpStartPoint = start.waypoint->GetHandle();
        m_jumpLandingPoint = linked->GetHandle();
        // Decides whether the start is reached at a run: with jumpRunPathLength at 6, a path of 8
        // runs and one of 5 doesn't.
        m_runToJumpStart = pathLength > data->jumpRunPathLength;
        m_jumpZone = zone;
        // Marked after the last test has passed, so a refused candidate never leaves a reservation
        // behind.
        start.taken = 1;
        landing.taken = 1;
        return true;
    }
    return false;
}

void CNPCComponent::ReleaseJumpRoute() {
    for (const WaypointHandle& handle : {m_jumpStartPoint, m_jumpLandingPoint}) {
        // A waypoint that no longer exists has nothing to release and is skipped, while the other
        // one is still handled.
        if (const CWayPointObject* waypoint = handle.Get(); waypoint != nullptr && m_jumpZone != nullptr) {
            m_jumpZone->ReleaseWaypoint(waypoint);
        }
    }
    // Clearing the zone makes a repeated call do nothing, so OnDeath can call this without knowing
    // whether a route is held.
    m_jumpZone = nullptr;
    m_jumpStartPoint = WaypointHandle{};
    m_jumpLandingPoint = WaypointHandle{};
    m_runToJumpStart = false;
}

// Tests whether the soldier could stand and fire at the point. The point is both input and output:
// it is replaced by the corrected position on success and left alone on failure.
bool CNPCComponent::CheckAttackPosition(vector3df& point, bool sameLevel, CZone* zone, const CAiRegionObject* region,
                                        float minDist) {
    const CGameObject* target = GetTarget();
    if (m_navigation == nullptr || target == nullptr) {
        return false;
    }
    const vector3df& here = m_owner->GetPosition();
    vector3df candidate;
    m_navigation->ProjectOnZoneNavMesh(point, zone, candidate);
    // The tests up to the ground probe use the soldier's own height. The real height comes from
    // RaycastGround further down.
    candidate.Z = here.Z;
    // A minDist of 0 switches this test off.
    if (minDist > 0.0f && candidate.getDistanceFromSQ(here) < minDist * minDist) {
        return false;
    }
    if (sameLevel && (target->GetTeam() & 0x7F) != 0 && std::fabs(candidate.Z - target->GetPosition().Z) > kFloorGap) {
        return false;
    }
    if (region != nullptr && !region->Contains(candidate)) {
        return false;
    }
    const CAIController* controller = GetAIController();
    // The spot must not be claimed by another NPC, and it must not be where the soldier already
    // stands, or the move would change nothing.
    if ((controller != nullptr && !controller->IsPositionFree(m_owner, candidate)) ||
        (std::fabs(candidate.X - here.X) <= kSameSpot && std::fabs(candidate.Y - here.Y) <= kSameSpot &&
         std::fabs(candidate.Z - here.Z) <= kSameSpot)) {
        return false;
    }
    vector3df ground;
    vector3df normal;
    // If no ground is found within the probe, the candidate keeps the soldier's height and isn't
    // refused for it.
    if (m_navigation->RaycastGround(candidate, ground, normal, kGroundProbe)) {
        candidate = ground;
    }
    // Runs last, so the line of fire is judged from the height the soldier would really stand at.
    if (!UpdateFireLanes(GetTarget(), candidate, POSTURE_STAND)) {
        return false;
    }
    point = candidate;
    return true;
}

// Puts the soldier at the point without testing it; callers pass points that CheckAttackPosition
// has accepted.
void CNPCComponent::TeleportTo(const vector3df& point) {
    // The position comes first, because the facing towards the target has to be worked out from
    // the new place.
    m_owner->SetPosition(point);
    if (m_navigation != nullptr && GetTarget() != nullptr) {
        m_navigation->FacePoint(GetTarget()->GetPosition(), true, true);
    }
    m_flags &= ~static_cast<uint32_t>(FLAG_HOLD_CLOAK);
    if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->ResetDamageHistory();
    }
}

// Picks the zone to search for positions in: the target's if it has a navigation mesh, else the
// soldier's own, else null, which callers treat as no position.
CZone* CNPCComponent::PositionZone(const CGameObject& target) const {
    if (GroundNavigationComponent::ZoneHasNavMesh(target.GetZone())) {
        return target.GetZone();
    }
    return GroundNavigationComponent::ZoneHasNavMesh(m_owner->GetZone()) ? m_owner->GetZone() : nullptr;
}

// Draws a random distance to add to or take from the wanted one, so that soldiers don't all settle
// on the same circle around the target.
float CNPCComponent::DrawPositionOffset() const {
    const CComponentNPC* data = GetNpcData();
    if (data == nullptr) {
        return 0.0f;
    }
    const float radius = m_owner->GetCollisionRadius();
    // Without a pattern, two of the four draws give 0 and the others three radii either way. With
    // a radius of 0.5 and a positionDistance of 2 the result is -3, 0 or 3.
    const float unit =
        data->positionPattern.empty()
            ? std::array<float, 4>{0.0f, -3.0f * radius, 3.0f * radius, 0.0f}[RandomInt(4)]
            : data->positionPattern[static_cast<size_t>(RandomInt(static_cast<int>(data->positionPattern.size())))]
                  .distance;
    return data->positionDistance * unit;
}

// Teleports the soldier to a new firing position on a ring around the target. Angles are tried in
// shuffled order and the first accepted point is taken; false means it hasn't moved.
bool CNPCComponent::RelocateAroundTarget(float nearDist, float farDist, float preferred) {
    const CGameObject* target = GetTarget();
    const CComponentNPC* data = GetNpcData();
    if (target == nullptr || data == nullptr) {
        return false;
    }
    // A linked region takes over completely: the distances passed in play no part then.
    if (m_ai != nullptr && m_ai->GetLinkedRegion() != nullptr) {
        return RelocateInRegion(m_ai->GetLinkedRegion());
    }
    CZone* zone = PositionZone(*target);
    if (zone == nullptr || m_angleOrder.empty()) {
        return false;
    }
    size_t used = 0;
    ShuffleAngleOrder(data->positionAngleCount, used);
    const vector3df& here = m_owner->GetPosition();
    const vector3df& there = target->GetPosition();
    const float distance = here.getDistanceFrom(there);
    // The draw moves in steps of one hundredth. From 10 to 20, a draw of 50 gives 15 and the
    // highest, 99, gives 19.9.
    float base = nearDist + (farDist - nearDist) * static_cast<float>(RandomInt(100)) * 0.01f;
    if (distance < data->relocationSteps[2]) {
        base = data->relocationSteps[2];
    }
    // The angle between tries shrinks as the preferred distance grows: an angle step of 15 gives
    // 30 degrees at 10 and 7.5 at 40. A zero distance gives 0, which the clamp then lifts to its
    // lower bound.
    float step = distance > 0.0f && preferred != 0.0f ? data->positionAngleStep * 20.0f / preferred : 0.0f;
    // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
    // doesn't allow.
    step = std::clamp(step, data->relocationSteps[0], std::max(data->relocationSteps[0], data->relocationSteps[1]));
    vector3df away = here - there;
    if (away.getLengthSQ() > 0.0f) {
        away.normalize();
    }
    for (size_t i = 0; i < used; ++i) {
        const int32_t k = m_angleOrder[i];
        // Multiple 0 would stay on the present line to the target, so a relocation always skips
        // it.
        if (k == 0) {
            continue;
        }
        const float angle = static_cast<float>(k) * step;
        const float offset = DrawPositionOffset();
        // An offset that leads out of the allowed range is dropped and the plain base distance
        // used, so the angle still gets its try.
        float dist = base + offset;
        if (dist < nearDist || dist > farDist) {
            dist = base;
        }
        if ((angle == 0.0f && offset == 0.0f) || dist < kMinRelocation) {
            continue;
        }
        const float radians = angle * kRelocationDegToRad;
        // Turns the direction from target to soldier about the vertical: for 90 degrees (1, 0)
        // becomes (0, 1), with Z unchanged.
        const vector3df turned(away.X * std::cos(radians) - away.Y * std::sin(radians),
                               away.X * std::sin(radians) + away.Y * std::cos(radians), away.Z);
        vector3df point = there + turned * dist;
        if (CheckAttackPosition(point, false, zone, nullptr, 0.0f)) {
            TeleportTo(point);
            return true;
        }
    }
    return false;
}

// Draws random points in the region's box until one passes as a firing position. On false the
// point holds the last refused draw and must not be used.
bool CNPCComponent::FindRegionBoxPoint(const CAiRegionObject& region, vector3df& point) {
    const vector3df extents = region.GetExtents();
    for (int attempt = 0; attempt < kRegionTries; ++attempt) {
        const float u = static_cast<float>(RandomInt(1000)) * 0.001f;
        const float v = static_cast<float>(RandomInt(1000)) * 0.001f;
        // The draws run from 0 to 0.999, so 0.5 minus a draw goes from 0.5 to -0.499: an extent of
        // 10 gives 5 to -4.99 from the middle.
        point = region.ToWorld(vector3df(extents.X * (0.5f - u), extents.Y * (0.5f - v), extents.Z * 0.5f));
        if (CheckAttackPosition(point, false, region.GetZone(), &region, 0.0f)) {
            return true;
        }
    }
    return false;
}

namespace {

// The run to a firing position.
constexpr int32_t kFiringPositionPurpose = 16;

// The point `length` along the path from its start; false when the path is shorter.
bool WalkAlongPath(const std::vector<vector3df>& points, float length, vector3df& out) {
    // Uses the length up leg by leg. With legs of 2 and 4 and a length of 3, the first leg leaves
    // 1, which puts the point a quarter along the second.
    for (size_t i = 1; i < points.size(); ++i) {
        const float leg = points[i - 1].getDistanceFrom(points[i]);
        // Doubled points make a leg of zero length, which would be divided by below.
        if (leg <= 0.0f) {
            continue;
        }
        if (length <= leg) {
            out = points[i - 1] + (points[i] - points[i - 1]) * (length / leg);
            return true;
        }
        length -= leg;
    }
    return false;
}

} // namespace

// Queues a run to a firing position around the target, or closes in along the path if there is
// none. With a linked region it teleports inside that instead. False covers both finding nothing
// and having good reason to stay.
bool CNPCComponent::FindCombatPosition(float minDist, float maxDist, float preferred, bool fixedDistance) {
    CGameObject* target = GetTarget();
    if (target == nullptr || IsImmobile() || m_coverState == POSTURE_CROUCH || m_navigation == nullptr) {
        return false;
    }
    if (m_ai != nullptr && m_ai->GetLinkedRegion() != nullptr) {
        return RelocateInRegion(m_ai->GetLinkedRegion());
    }
    CZone* zone = PositionZone(*target);
    const CComponentNPC* data = GetNpcData();
    if (zone == nullptr || data == nullptr) {
        return false;
    }
    const bool strafes = m_anims.Layers().blendDirMove >= 0 || m_anims.Layers().directionalRun >= 0;
    const auto runTo = [&](const vector3df& point, bool strafe) {
        // The cover point is given up before the run is queued, because the soldier is leaving it.
        ReleaseCoverPoint();
        m_destination = point;
        m_destinationZone = target->GetZone();
        return strafe ? AddRunToPoint(point, m_destinationZone, kFiringPositionPurpose)
                      : AddRunToWaypoint(point, m_destinationZone, kFiringPositionPurpose, -1, vector3df());
    };
    size_t used = 0;
    ShuffleAngleOrder(data->positionAngleCount, used);
    const vector3df& here = m_owner->GetPosition();
    const vector3df& there = target->GetPosition();
    const float distance = here.getDistanceFrom(there);
    const float radius = m_owner->GetCollisionRadius();
    // Never nearer than both bodies and a unit between them.
    const float nearest = target->GetCollisionRadius() + radius + 1.0f;
    // Too close, the wanted distance grows to the nearest allowed: two radii of 0.5 give 2. The
    // angle step below is worked out from the raised value too.
    if (distance < nearest) {
        preferred = nearest;
    }
    float step = distance > 0.0f && preferred != 0.0f ? data->positionAngleStep * 20.0f / preferred : 0.0f;
    step = std::clamp(step, data->positionAngleMin, std::max(data->positionAngleMin, data->positionAngleMax));
    vector3df away = here - there;
    if (away.getLengthSQ() > 0.0f) {
        away.normalize();
    }
    for (size_t i = 0; i < used; ++i) {
        const float angle = static_cast<float>(m_angleOrder[i]) * step;
        const float offset = fixedDistance ? 0.0f : DrawPositionOffset();
        // Unlike in RelocateAroundTarget, the present line is allowed here as long as the offset
        // moves the soldier nearer or farther along it.
        if (angle == 0.0f && offset == 0.0f) {
            continue;
        }
        float dist = preferred + offset;
        if (dist < minDist || dist > maxDist) {
            dist = preferred;
        }
        if (dist < kMinRelocation) {
            continue;
        }
        const float radians = angle * kRelocationDegToRad;
        const vector3df turned(away.X * std::cos(radians) - away.Y * std::sin(radians),
                               away.X * std::sin(radians) + away.Y * std::cos(radians), away.Z);
        vector3df point = there + turned * dist;
        if (CheckAttackPosition(point, false, target->GetZone(), nullptr, 0.0f)) {
            // The first accepted point decides: if the run can't be queued, no other angle is
            // tried.
            return runTo(point, strafes);
        }
    }
    // No place around: from where it stands with a line of fire it stays and fires.
    m_fireLaneFlags = 0;
    // Bit 2 stands for fire from standing, bit 1 for fire from cover. Both postures are tested so
    // that the flags tell which of them works from here.
    if (HasLineOfFire(target, here, POSTURE_STAND, false)) {
        m_fireLaneFlags |= 2u;
    }
    if (HasLineOfFire(target, here, POSTURE_COVER, false)) {
        m_fireLaneFlags |= 1u;
    }
    if (m_fireLaneFlags != 0) {
        // False here means stay: nothing was queued, and m_fireLaneFlags keeps the postures that
        // can fire.
        return false;
    }
    // Else it closes in along the path towards the target.
    if (!m_navigation->MoveTo(there, zone)) {
        // The target's own spot may be off the mesh, so the nearest reachable place is tried
        // before giving up.
        vector3df reachable;
        if (!m_navigation->ProjectReachable(there, here, zone, reachable) || !m_navigation->MoveTo(reachable, zone)) {
            return false;
        }
    }
    std::vector<vector3df> points;
    const float pathLength = m_navigation->GetPathLength(here, &points);
    // The way to the target is already no longer than minDist, so closing in further would break
    // the lower limit.
    if (pathLength <= minDist) {
        return false;
    }
    vector3df destination;
    const size_t count = points.size();
    // If the last leg is longer than the preferred distance, the run ends that far short of its
    // end: with a leg of 12 and a preferred 8, the stop is 4 into the leg. Otherwise it goes just
    // three radii along the path.
    if (count >= 2 && points[count - 1].getDistanceFrom(points[count - 2]) > preferred) {
        const vector3df back = points[count - 2] - points[count - 1];
        destination = points[count - 1] + back * (preferred / back.getLength());
    } else if (!WalkAlongPath(points, 3.0f * radius, destination)) {
        // A path too short to walk gives no place: nothing was queued, so this is no success.
        return false;
    }
    const auto* awareness = static_cast<const CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
    // Strafing needs a target in sight. Without one, or without awareness, the soldier runs to the
    // point as to a waypoint.
    return runTo(destination, strafes && awareness != nullptr && awareness->SeesTarget());
}

// Teleports to a random firing position in the region. A null region or five refused draws give
// false and leave the soldier where it is.
bool CNPCComponent::RelocateInRegion(const CAiRegionObject* region) {
    vector3df point;
    if (region == nullptr || !FindRegionBoxPoint(*region, point)) {
        return false;
    }
    TeleportTo(point);
    return true;
}
