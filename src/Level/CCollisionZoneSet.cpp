/*
 * Keeps lists of collision components per zone index and moves shapes through the level with
 * CCharacterController::MoveShape. The lists hold plain pointers that this class does not free, so
 * a component has to be removed before it is destroyed. Both movers copy their results out of an
 * SShapeMove; MoveEllipsoid also stores the contact normal for GetHitNormal, while SegmentTest
 * leaves the stored one untouched.
 */
#include "Level/CCollisionZoneSet.h"

#include "Navigation/CCharacterController.h"

#include <algorithm>

using vantor::core::vector3df;

namespace {

// One frame of gravity drops the feet by this much per elapsed millisecond.
constexpr float kEllipsoidDropPerMs = 0.098f * 0.02f;

} // namespace

int32_t CCollisionZoneSet::AddZone(CZone* zone) {
    m_zones.push_back(std::make_unique<CCollisionZone>(zone));
    return static_cast<int32_t>(m_zones.size()) - 1;
}

const CCollisionZone* CCollisionZoneSet::GetZone(int32_t zoneIndex) const {
    if (zoneIndex < 0 || static_cast<size_t>(zoneIndex) >= m_zones.size()) {
        return nullptr;
    }
    return m_zones[static_cast<size_t>(zoneIndex)].get();
}

void CCollisionZoneSet::AddComponent(int32_t zoneIndex, CCollisionComponent* component) {
    if (zoneIndex < 0 || component == nullptr) {
        return;
    }
    // Missing indices are filled in up to the one asked for: index 3 with only zone 0 present
    // appends zones 1, 2 and 3, each without a level zone.
    while (static_cast<size_t>(zoneIndex) >= m_zones.size()) {
        AddZone(nullptr);
    }
    std::vector<CCollisionComponent*>& zone = m_zones[static_cast<size_t>(zoneIndex)]->GetComponents();
    if (std::find(zone.begin(), zone.end(), component) == zone.end()) {
        zone.push_back(component);
    }
}

void CCollisionZoneSet::RemoveComponent(const CCollisionComponent* component) {
    // Zones left empty stay in place, because erasing one would shift the indices of those after
    // it.
    for (const std::unique_ptr<CCollisionZone>& zone : m_zones) {
        std::vector<CCollisionComponent*>& list = zone->GetComponents();
        list.erase(std::remove(list.begin(), list.end(), component), list.end());
    }
}

void CCollisionZoneSet::RemoveComponent(int32_t zoneIndex, const CCollisionComponent* component) {
    if (zoneIndex < 0 || static_cast<size_t>(zoneIndex) >= m_zones.size()) {
        return;
    }
    std::vector<CCollisionComponent*>& zone = m_zones[static_cast<size_t>(zoneIndex)]->GetComponents();
    zone.erase(std::remove(zone.begin(), zone.end(), component), zone.end());
}

const std::vector<CCollisionComponent*>& CCollisionZoneSet::GetComponents(int32_t zoneIndex) const {
    // The method returns a reference, so unknown indices need an empty list that outlives the
    // call.
    static const std::vector<CCollisionComponent*> kNone;
    const CCollisionZone* zone = GetZone(zoneIndex);
    return zone != nullptr ? zone->GetComponents() : kNone;
}

const std::vector<vantor::core::triangle3df>& CCollisionZoneSet::QueryTriangles(const vantor::core::aabbox3df& /*box*/,
                                                                                 int32_t /*first*/,
                                                                                 int32_t /*second*/) {
    m_queryResult.clear();
    return m_queryResult;
}

bool CCollisionZoneSet::MoveEllipsoid(const vector3df& from, const vector3df& to, const vector3df& radii,
                                      vector3df& position, vector3df& groundNormal, bool& falling, bool applyGravity,
                                      int32_t elapsedMs) {
    const bool still = from == to;
    // This path returns before m_hitNormalValid is reset, so GetHitNormal keeps its previous
    // answer, and groundNormal is not written.
    if (still && !applyGravity) {
        position = to;
        falling = false;
        return true;
    }
    m_hitNormalValid = false;
    // The drop is a distance, not a speed: 16 ms at 0.00196 per millisecond lowers the feet by
    // 0.03136.
    const float drop = applyGravity ? static_cast<float>(elapsedMs) * kEllipsoidDropPerMs : 0.0f;
    SShapeMove move;
    CCharacterController::MoveShape(from, still ? vector3df() : to - from, radii, drop, move);
    if (move.hit) {
        m_hitNormal = move.hitNormal;
        m_hitNormalValid = true;
    }
    // Without a ground result the caller's vector keeps the value it came with.
    if (move.groundWritten) {
        groundNormal = move.groundNormal;
    }
    position = move.position;
    falling = move.falling;
    return true;
}

bool CCollisionZoneSet::SegmentTest(const vector3df& from, const vector3df& to, const vector3df& extents,
                                    vector3df& reached, vector3df& normal) const {
    SShapeMove move;
    // MoveShape takes half sizes on every axis, but extents.Z is the whole height: (0.5, 0.5, 2)
    // becomes (0.5, 0.5, 1). The zero drop leaves out the fall.
    CCharacterController::MoveShape(from, to - from, vector3df(extents.X, extents.Y, extents.Z * 0.5f), 0.0f, move);
    reached = move.position;
    normal = move.hit ? move.hitNormal : vector3df(0.0f, 0.0f, 1.0f);
    return move.hit;
}

bool CCollisionZoneSet::GetHitNormal(vector3df& normal) const {
    if (!m_hitNormalValid) {
        return false;
    }
    normal = m_hitNormal;
    return true;
}
