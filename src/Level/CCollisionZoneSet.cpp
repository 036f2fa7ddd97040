#include "Level/CCollisionZoneSet.h"

#include <algorithm>

void CCollisionZoneSet::AddComponent(int32_t zoneIndex, CCollisionComponent* component) {
    if (zoneIndex < 0 || component == nullptr) {
        return;
    }
    if (static_cast<size_t>(zoneIndex) >= m_zones.size()) {
        m_zones.resize(static_cast<size_t>(zoneIndex) + 1);
    }
    std::vector<CCollisionComponent*>& zone = m_zones[static_cast<size_t>(zoneIndex)];
    if (std::find(zone.begin(), zone.end(), component) == zone.end()) {
        zone.push_back(component);
    }
}

void CCollisionZoneSet::RemoveComponent(const CCollisionComponent* component) {
    for (std::vector<CCollisionComponent*>& zone : m_zones) {
        zone.erase(std::remove(zone.begin(), zone.end(), component), zone.end());
    }
}

void CCollisionZoneSet::RemoveComponent(int32_t zoneIndex, const CCollisionComponent* component) {
    if (zoneIndex < 0 || static_cast<size_t>(zoneIndex) >= m_zones.size()) {
        return;
    }
    std::vector<CCollisionComponent*>& zone = m_zones[static_cast<size_t>(zoneIndex)];
    zone.erase(std::remove(zone.begin(), zone.end(), component), zone.end());
}

const std::vector<CCollisionComponent*>& CCollisionZoneSet::GetComponents(int32_t zoneIndex) const {
    static const std::vector<CCollisionComponent*> kNone;
    if (zoneIndex < 0 || static_cast<size_t>(zoneIndex) >= m_zones.size()) {
        return kNone;
    }
    return m_zones[static_cast<size_t>(zoneIndex)];
}
