#include "Level/CZoneManager.h"

#include "Level/CZone.h"

CZone* CZoneManager::FindZone(int32_t id) const {
    for (CZone* zone : m_zones) {
        if (zone->GetId() == id) {
            return zone;
        }
    }
    return nullptr;
}
