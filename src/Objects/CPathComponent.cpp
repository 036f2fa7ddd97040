/*
 * Turns a record's two waypoint ids into a chain that is known to end, and builds a polyline from
 * its positions. Init looks the ids up in the owner's zone, so the record and the zone must be
 * there first. It may replace the last waypoint with the one where the walk really ends;
 * GetWaypoint and the polyline both rely on that corrected end.
 */
#include "Objects/CPathComponent.h"

#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentPath.h"

#include <unordered_set>
#include <vector>

CPathComponent::~CPathComponent() = default;

const CComponentPath* CPathComponent::GetRecord() const {
    return ComponentDataCast<CComponentPath>(m_data);
}

void CPathComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    if (const CComponentPath* record = GetRecord()) {
        m_owner->SetId(record->objectId);
    }
    // Activation does not depend on the record: an owner without one keeps its id but is still
    // activated.
    m_owner->SetActive(true);
}

int32_t CPathComponent::GetPathKind() const {
    const CComponentPath* record = GetRecord();
    return record != nullptr ? record->pathKind : kKindStraight;
}

void CPathComponent::Init() {
    const CComponentPath* record = GetRecord();
    CZone* zone = m_owner->GetZone();
    if (record == nullptr || zone == nullptr) {
        return;
    }
    m_firstWaypoint = zone->FindWaypoint(record->firstWaypointId);
    m_lastWaypoint = zone->FindWaypoint(record->lastWaypointId);
    if (m_firstWaypoint == nullptr || m_firstWaypoint->GetNextWaypoint() == nullptr) {
        return;
    }
    // Settle the end of the chain: the last waypoint, the end of the links, or the waypoint that leads back
    // to the first. The visited set also ends a chain that runs into a side loop, at the waypoint whose next
    // was seen already.
    std::unordered_set<const CWayPointObject*> visited{m_firstWaypoint};
    CWayPointObject* current = m_firstWaypoint->GetNextWaypoint();
    // With links A to B to C to A and no last waypoint found, the walk stops at C, because A was
    // seen already, and C becomes the last. The same happens when the record names A as both first
    // and last.
    while (current != m_lastWaypoint) {
        visited.insert(current);
        CWayPointObject* next = current->GetNextWaypoint();
        if (next == nullptr || visited.count(next) != 0) {
            m_lastWaypoint = current;
            break;
        }
        current = next;
    }
    // From here on the last waypoint can be reached from the first, which is what ends the loop
    // below and the walk in GetWaypoint.
    m_ready = true;

    std::vector<vantor::core::vector3df> points;
    for (CWayPointObject* point = m_firstWaypoint;; point = point->GetNextWaypoint()) {
        points.push_back(point->GetPosition());
        if (point == m_lastWaypoint) {
            break;
        }
    }
    // A side loop, such as A to B to C to B, ends at C but counts as open, since C does not lead
    // back to A.
    const bool closed = m_lastWaypoint->GetNextWaypoint() == m_firstWaypoint;
    m_polyline = std::make_unique<CPathPolyline>();
    m_polyline->Build(points, record->width, closed);
}

// Does not wrap on a closed path: with three waypoints, 0 to 2 give a waypoint and 3 gives null.
CWayPointObject* CPathComponent::GetWaypoint(int steps) const {
    if (!m_ready) {
        return nullptr;
    }
    CWayPointObject* point = m_firstWaypoint;
    for (int i = 0; i < steps; ++i) {
        if (point == m_lastWaypoint) {
            return nullptr;
        }
        point = point->GetNextWaypoint();
    }
    return point;
}
