/*
 * Turns level records into navigation points and answers lookups over them. A search by id goes
 * through a sorted view of the point vector and needs Finalize first, while the nearest-point
 * search scans the vector itself.
 */
#include "Navigation/CNavPoints.h"

#include "Objects/Records/CComponentNavPoint.h"

CNavPoints::SNavPoint CNavPoints::ReadPoint(CDataStream& stream) {
    CComponentNavPoint record;
    record.Read(stream);
    return {record.value1, {record.x, record.y, record.z}, record.flag, record.value2};
}

void CNavPoints::Finalize() {
    // Borrowed before sorting: the view covers exactly the points stored at this moment.
    m_pointSet.Borrow(m_points.data(), static_cast<uint32_t>(m_points.size()));
    m_pointSet.Sort();
}

bool CNavPoints::FindPoint(int32_t id, SNavPoint& out) const {
    const SNavPoint* found = m_pointSet.Find(id);
    if (found == nullptr) {
        return false;
    }
    out = *found;
    return true;
}

bool CNavPoints::FindNearestPoint(const vantor::core::vector3df& position, float maxDistance, SNavPoint& out) const {
    // Starting from the squared limit rejects points at or beyond it without a separate test.
    float best = maxDistance * maxDistance;
    const SNavPoint* nearest = nullptr;
    for (auto point = m_points.rbegin(); point != m_points.rend(); ++point) {
        const float distance = point->position.getDistanceFromSQ(position);
        if (distance < best) {
            best = distance;
            nearest = &*point;
        }
    }
    if (nearest == nullptr) {
        return false;
    }
    out = *nearest;
    return true;
}
