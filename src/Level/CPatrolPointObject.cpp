/*
 * Fills a patrol point from its record and follows its links: GetNext draws one at random, and
 * GetLink looks the linked id up in the zone at each call.
 */
#include "Level/CPatrolPointObject.h"

#include "Level/CZone.h"
#include "Math/GameRandom.h"

void CPatrolPointObject::Load(CDataStream& stream) {
    CComponentPatrolPoint record;
    record.Read(stream);
    m_id = record.id;
    m_position.set(record.x, record.y, record.z);
    m_links = std::move(record.links);
}

IWayPointObject* CPatrolPointObject::GetNext() const {
    // Returning before the draw leaves the shared generator's sequence untouched for a point
    // without links.
    if (m_links.empty()) {
        return nullptr;
    }
    return GetLink(static_cast<size_t>(RandomInt(static_cast<int>(m_links.size()))));
}

CPatrolPointObject* CPatrolPointObject::GetLink(size_t index) const {
    return m_zone != nullptr && index < m_links.size() ? m_zone->FindPatrolPoint(m_links[index].patrolPointId)
                                                       : nullptr;
}
