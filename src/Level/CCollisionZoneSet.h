#pragma once

#include <cstdint>
#include <vector>

class CCollisionComponent;

// The level's collision zones: per zone index, the collision components whose meshes lie in it. Zones
// keep their index (negative: none); a collision component registers at its first Init, and follows its
// object into and out of zones.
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
    int32_t GetZoneCount() const { return static_cast<int32_t>(m_zones.size()); }
    // Forgets every component (the level's teardown); removals after it find nothing.
    void Clear() { m_zones.clear(); }

private:
    std::vector<std::vector<CCollisionComponent*>> m_zones;
};
