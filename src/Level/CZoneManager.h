#pragma once

#include <cstdint>
#include <vector>

class CZone;

// The zones of a level. So far it finds them by id and knows the current zone (the player's); the
// zones stay their creator's.
class CZoneManager {
public:
    void AddZone(CZone* zone) { m_zones.push_back(zone); }
    // The zone with that id, or null.
    CZone* FindZone(int32_t id) const;
    const std::vector<CZone*>& GetZones() const { return m_zones; }

    CZone* GetCurrentZone() const { return m_currentZone; }
    // Makes the zone current and clears the word that goes with it.
    void SetCurrentZone(CZone* zone) {
        m_currentZone = zone;
        m_currentZoneWord = 0;
    }
    int32_t GetCurrentZoneWord() const { return m_currentZoneWord; }

private:
    std::vector<CZone*> m_zones;
    CZone* m_currentZone = nullptr;
    int32_t m_currentZoneWord = 0;
};
