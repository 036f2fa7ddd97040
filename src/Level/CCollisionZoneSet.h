#pragma once

#include "vantor/core/aabbox3d.h"
#include "vantor/core/triangle3d.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCollisionComponent;
class CZone;

// One level zone's collision components, in the order they were added.
class CCollisionZone {
public:
    explicit CCollisionZone(CZone* zone) : m_zone(zone) {}

    std::vector<CCollisionComponent*>& GetComponents() { return m_components; }
    const std::vector<CCollisionComponent*>& GetComponents() const { return m_components; }
    // The level zone it belongs to; null for the level's first, which stands for everything outside the zones.
    CZone* GetZone() const { return m_zone; }

private:
    std::vector<CCollisionComponent*> m_components;
    CZone* m_zone = nullptr;
};

// The level's collision zones and its ellipsoid mover.
//
// Per zone index, the collision components whose meshes lie in it. Zones keep their index (negative:
// none); a collision component registers at its first Init, and follows its object into and out of zones.
//
// MoveEllipsoid moves a character's feet through the level's static collision geometry with the one
// character mover, and remembers the last contact's normal for GetHitNormal. Game thread only.
class CCollisionZoneSet {
public:
    // Appends the component to the list of that index (made as needed) unless it is there already; a
    // negative index is ignored.
    void AddComponent(int32_t zoneIndex, CCollisionComponent* component);
    // Takes the component out of every list.
    void RemoveComponent(const CCollisionComponent* component);
    // Takes the component out of the list of that index.
    void RemoveComponent(int32_t zoneIndex, const CCollisionComponent* component);
    // The components of an index; empty for an index without any.
    const std::vector<CCollisionComponent*>& GetComponents(int32_t zoneIndex) const;
    // Appends an empty collision zone for the level zone and answers its index.
    int32_t AddZone(CZone* zone);
    // The same without a level zone (the level's first, 0, stands for everything outside the zones).
    int32_t CreateZone() { return AddZone(nullptr); }
    // The zone of an index; null when there is none.
    const CCollisionZone* GetZone(int32_t zoneIndex) const;
    int32_t GetZoneCount() const { return static_cast<int32_t>(m_zones.size()); }
    // Forgets every component (the level's teardown); removals after it find nothing.
    void Clear() { m_zones.clear(); }

    // The triangles of a box for the vehicles: no search is made, so the list is always empty.
    const std::vector<vantor::core::triangle3df>& QueryTriangles(const vantor::core::aabbox3df& box, int32_t first,
                                                                  int32_t second);

    // Moves the feet of an ellipsoid (radii along x, y, z; z up) from one point towards another, sliding along
    // what it meets, then, with gravity, lets it fall by one frame of elapsedMs. Writes the feet reached, the
    // ground normal (only with gravity: the most upward floor met by the fall, else (0, 0, 1)) and whether it
    // is falling (the fall, else the slide, met nothing). The position may be the destination itself. A
    // start equal to the destination without gravity ends at once: the destination, not falling. Always true.
    bool MoveEllipsoid(const vantor::core::vector3df& from, const vantor::core::vector3df& to,
                       const vantor::core::vector3df& radii, vantor::core::vector3df& position,
                       vantor::core::vector3df& groundNormal, bool& falling, bool applyGravity, int32_t elapsedMs);
    // Sweeps an upright box (half widths along x and y, whole height along z, its feet at the points) from one
    // point towards another through the level's static geometry, sliding along what it meets. Writes the feet
    // reached and the last contact's normal ((0, 0, 1) when it met nothing); true when it met something.
    bool SegmentTest(const vantor::core::vector3df& from, const vantor::core::vector3df& to,
                     const vantor::core::vector3df& extents, vantor::core::vector3df& reached,
                     vantor::core::vector3df& normal) const;
    // The normal of the last contact of the most recent move: false, leaving the vector alone, when it touched
    // nothing.
    bool GetHitNormal(vantor::core::vector3df& normal) const;

private:
    std::vector<std::unique_ptr<CCollisionZone>> m_zones;
    std::vector<vantor::core::triangle3df> m_queryResult;
    vantor::core::vector3df m_hitNormal;
    bool m_hitNormalValid = false;
};
