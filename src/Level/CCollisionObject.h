#pragma once

#include "Level/CPhysicsBody.h"

#include <cstdint>
#include <vector>

class CCollisionComponent;

// The level's wrapper of one mesh collision object of the physics world: the triangles of one group
// of an object's ".col" file (or its shoot-through triangles), with the surface type of each. Its node
// name is the group's name: it follows that node below its game object's node. The physics world
// makes and owns it; the collision component that asked for it lists it.
class CCollisionObject : public CPhysicsBody {
public:
    CCollisionObject(btCollisionWorld* world, std::unique_ptr<btCollisionObject> object);
    ~CCollisionObject() override;

    // The collision component that lists this object; told when the world frees it.
    CCollisionComponent* GetComponent() const { return m_component; }
    void SetComponent(CCollisionComponent* component) { m_component = component; }
    int32_t GetTriangleCount() const { return static_cast<int32_t>(m_surfaceTypes.size()); }

    // The surface type of each triangle in mesh order, as the file gave it.
    void SetSurfaceTypes(std::vector<int32_t> surfaceTypes) { m_surfaceTypes = std::move(surfaceTypes); }
    // The surface type of a triangle; -1 for an index outside the mesh.
    int32_t GetSurfaceType(int32_t triangleIndex) const;

private:
    CCollisionComponent* m_component = nullptr;
    std::vector<int32_t> m_surfaceTypes;
};
