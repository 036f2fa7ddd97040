#pragma once

#include <cstdint>
#include <vector>

class CZone;

// The zones of a level. So far it finds them by id; the zones stay their creator's.
class CZoneManager {
public:
    void AddZone(CZone* zone) { m_zones.push_back(zone); }
    // The zone with that id, or null.
    CZone* FindZone(int32_t id) const;
    const std::vector<CZone*>& GetZones() const { return m_zones; }

private:
    std::vector<CZone*> m_zones;
};
