#pragma once

#include <cstdint>
#include <vector>

class CGameObject;
class CZone;

// The zones of a level and the objects that live outside every zone. So far it finds zones by id and
// knows the current zone (the player's); the zones and objects stay their creator's.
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

    // Objects outside zones (lens flares, doors with a portal) take part in the pre-update and post passes.
    void AddOutsideObject(CGameObject* object) { m_outsideObjects.push_back(object); }
    const std::vector<CGameObject*>& GetOutsideObjects() const { return m_outsideObjects; }

private:
    std::vector<CZone*> m_zones;
    std::vector<CGameObject*> m_outsideObjects;
    CZone* m_currentZone = nullptr;
    int32_t m_currentZoneWord = 0;
};
