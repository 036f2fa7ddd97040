// The soldier's own paths: starting a walk along a planned path, and finding and reserving a jump route, a
// pair of linked waypoints whose landing gives a line of fire on the target.
#include "AI/CNPCComponent.h"

#include "AI/CAIComponent.h"
#include "AI/CAIController.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CAiRegionObject.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentNPC.h"

#include <algorithm>
#include <vector>

using vantor::core::vector3df;

namespace {

// The straight line to a jump start may be this much longer than the longest path walked to it.
constexpr float kJumpStartSlack = 1.3f;
constexpr int32_t kMoveModePath = 1;
constexpr int32_t kNpcCommandMoveTo = 13;
constexpr int32_t kNpcCommandMoveMode = 14;
constexpr int32_t kNpcCommandFacing = 16;

struct SWaypointCandidate {
    TWayPoint* entry;
    float key;
};

} // namespace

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
        if (root >= 0 && lower >= 0 && states->GetTransitionProgress(root) < 1.0f &&
            (select < 0 || states->GetTransitionProgress(select) < 1.0f)) {
            busy = busy || states->GetTransitionProgress(lower) < 1.0f;
        }
    }
    if (!keepPath) {
        m_navigation->ResetPathQuery();
    }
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
    const CZone* idZone = zone != nullptr ? zone : m_owner->GetZone();
    SendNpcCommand(kNpcCommandMoveTo, idZone != nullptr ? idZone->GetId() : -1, point);
    SendNpcCommand(kNpcCommandMoveMode, kMoveModePath, m_owner->GetPosition());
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
    std::stable_sort(index.begin(), index.end(),
                     [](const SWaypointCandidate& a, const SWaypointCandidate& b) { return a.key < b.key; });
    const CAiRegionObject* region = m_ai != nullptr ? m_ai->GetLinkedRegion() : nullptr;
    const CAIController* controller = GetAIController();
    const float straightLimit = kJumpStartSlack * data->jumpStartMaxPath;
    for (const SWaypointCandidate& candidate : index) {
        TWayPoint& start = *candidate.entry;
        const CWayPointObject* linked = start.waypoint->GetNextWaypoint();
        if (start.taken != 0 || linked == nullptr) {
            continue;
        }
        const auto landingAt = std::find_if(entries.begin(), entries.end(),
                                            [&](const TWayPoint& entry) { return entry.waypoint == linked; });
        if (landingAt == entries.end()) {
            continue;
        }
        TWayPoint& landing = *landingAt;
        const vector3df& landingPosition = linked->GetPosition();
        if ((region != nullptr && !region->Contains(landingPosition)) || candidate.key > straightLimit * straightLimit) {
            continue;
        }
        const float fromTarget = landingPosition.getDistanceFromSQ(target->GetPosition());
        if (fromTarget < minDist * minDist || fromTarget > maxDist * maxDist || landing.taken != 0 ||
            (controller != nullptr && !controller->IsPositionFree(m_owner, landingPosition))) {
            continue;
        }
        if (!UpdateFireLanes(target, landingPosition, m_coverState)) {
            continue;
        }
        if (!m_navigation->MoveTo(start.waypoint->GetPosition(), zone)) {
            continue;
        }
        const float pathLength = m_navigation->GetPathLength(here, nullptr);
        if (pathLength > data->jumpStartMaxPath) {
            continue;
        }
        m_jumpStartPoint = start.waypoint->GetHandle();
        m_jumpLandingPoint = linked->GetHandle();
        m_runToJumpStart = pathLength > data->jumpRunPathLength;
        m_jumpZone = zone;
        start.taken = 1;
        landing.taken = 1;
        return true;
    }
    return false;
}

void CNPCComponent::ReleaseJumpRoute() {
    for (const WaypointHandle& handle : {m_jumpStartPoint, m_jumpLandingPoint}) {
        if (const CWayPointObject* waypoint = handle.Get(); waypoint != nullptr && m_jumpZone != nullptr) {
            m_jumpZone->ReleaseWaypoint(waypoint);
        }
    }
    m_jumpZone = nullptr;
    m_jumpStartPoint = WaypointHandle{};
    m_jumpLandingPoint = WaypointHandle{};
    m_runToJumpStart = false;
}
