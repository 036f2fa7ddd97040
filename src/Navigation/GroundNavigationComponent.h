#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

class CNavMesh;

// The behaviour of component type id 29: how an AI walks. So far it keeps the velocity of its
// owner's movement (world units per second) and answers the ground questions of its zone's navigation
// mesh; paths and steering come with the navigation.
class GroundNavigationComponent : public IComponent {
public:
    explicit GroundNavigationComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return COMPONENT_GROUND_NAVIGATION; }

    const vantor::core::vector3df& GetVelocity() const { return m_velocity; }
    void SetVelocity(const vantor::core::vector3df& velocity) { m_velocity = velocity; }

    // The navigation mesh of the owner's zone; null without a zone or mesh.
    const CNavMesh* GetNavMesh() const;
    // The point moved onto the nearest cell of the mesh; false (projected untouched) without cells.
    bool ProjectOnNavMesh(const vantor::core::vector3df& point, vantor::core::vector3df& projected) const;
    // Whether a walk on the mesh leads from one point to the other: the cell search finds a way from the
    // cell nearest to one to the cell nearest to the other.
    bool IsReachable(const vantor::core::vector3df& from, const vantor::core::vector3df& to) const;
    // A vertical ray from height above the point to height below it against the mesh; on a hit the point
    // takes the ground height there (the highest cell surface on the ray).
    bool RaycastGround(vantor::core::vector3df& point, float height) const;

    // The normal of the ground under the agent ((0, 0, 1) until the navigation finds another); the character
    // shadow plane turns to it.
    const vantor::core::vector3df& GetGroundNormal() const { return m_groundNormal; }
    void SetGroundNormal(const vantor::core::vector3df& normal) { m_groundNormal = normal; }

private:
    CNavMesh* GetZoneNavMesh() const;

    vantor::core::vector3df m_velocity;
    // The candidates of the ground ray, kept so that the ray allocates only while the list grows.
    mutable std::vector<uint16_t> m_groundCells;
    vantor::core::vector3df m_groundNormal{0.0f, 0.0f, 1.0f};
};
