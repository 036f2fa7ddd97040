#pragma once

#include "Objects/IComponent.h"

#include "vantor/core/aabbox3d.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

class CNavMeshQuery;

// The behaviour of component type id 152: an object that the AI takes cover behind. From the bounding box
// of the object's node it makes cover points along the four bottom edges of the box, each with a place
// against the object and a standing place one unit out, snapped onto the zone's navigation mesh when that
// is close enough. It makes them again whenever the object has moved or turned.
class CCoverComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 152;
    // Points sit this far in from the ends of an edge and at most kPointSpacing apart.
    static constexpr float kEdgeInset = 0.5f;
    static constexpr float kPointSpacing = 0.8f;
    // The standing place lies one unit out; the cover place 0.6.
    static constexpr float kCoverDistance = 0.6f;
    // Bit of TCoverPoint::flags: the standing place lies on the navigation mesh.
    static constexpr int32_t kFlagOnNavMesh = 1;

    struct TCoverPoint {
        vantor::core::vector3df coverPosition;
        vantor::core::vector3df standingPosition;
        int32_t flags = 0;
    };
    struct TSide {
        // A unit axis of the object pointing into it, turned by the object's yaw.
        vantor::core::vector3df direction;
        std::vector<TCoverPoint> points;
    };
    enum ESide { SIDE_A, SIDE_B, SIDE_C, SIDE_D, SIDE_COUNT };

    explicit CCoverComponent(CGameObject* owner) : IComponent(owner) {}

    // With a stream the object gets an own (empty) record; nothing is read.
    void CreateData(CDataStream* stream) override;
    void Init() override { m_dirty = true; }
    // Rebuilds when marked or after the object moved or turned.
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }

    const TSide& GetSide(int side) const { return m_sides[side]; }
    const vantor::core::aabbox3df& GetCoverBounds() const { return m_bounds; }

private:
    void Rebuild();
    void GenerateSide(TSide& side, const vantor::core::vector3df& direction, const vantor::core::vector3df& start,
                      const vantor::core::vector3df& end, const vantor::core::quaternion& swing);

    bool m_dirty = false;
    vantor::core::vector3df m_cachedPosition;
    vantor::core::vector3df m_cachedRotation;
    TSide m_sides[SIDE_COUNT];
    CNavMeshQuery* m_query = nullptr;
    vantor::core::aabbox3df m_bounds = vantor::core::aabbox3df::empty();
};
