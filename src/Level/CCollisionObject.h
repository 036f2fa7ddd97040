#pragma once

#include "Level/CPhysicsBody.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <string>
#include <vector>

class CCollisionComponent;
class CGameObject;

// The level's wrapper of one mesh collision object of the physics world: the triangles of one group
// of an object's ".col" file (or its shoot-through triangles). It names the scene node it follows,
// binds to that node below its game object's node and moves with it. The physics world makes and
// owns it; the collision component that asked for it lists it.
class CCollisionObject : public CPhysicsBody {
public:
    CCollisionObject(btCollisionWorld* world, std::unique_ptr<btCollisionObject> object);
    ~CCollisionObject() override;

    CGameObject* GetOwner() const { return m_owner; }
    void SetOwner(CGameObject* owner) { m_owner = owner; }
    // The collision component that lists this object; told when the world frees it.
    CCollisionComponent* GetComponent() const { return m_component; }
    void SetComponent(CCollisionComponent* component) { m_component = component; }
    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    int32_t GetTriangleCount() const { return static_cast<int32_t>(m_surfaceTypes.size()); }

    // The surface type of each triangle in mesh order, as the file gave it.
    void SetSurfaceTypes(std::vector<int32_t> surfaceTypes) { m_surfaceTypes = std::move(surfaceTypes); }
    // The surface type of a triangle; -1 for an index outside the mesh.
    int32_t GetSurfaceType(int32_t triangleIndex) const;

    // Binds to the node whose name is the object's name below the owner's scene node, or to the
    // owner's node when the name is empty or not found; nothing when the owner has no node.
    void BindToNode();
    const vantor::Ptr<vantor::scene::ISceneNode>& GetBoundNode() const { return m_boundNode; }
    // Moves the object to its bound node's absolute transform with the scale taken out of the
    // rotation part (the mesh was scaled when it was built) and, when it moved, sends
    // EvDynamicObjectMoved for it to GlobalEventManager.
    void SyncToNode();

private:
    CGameObject* m_owner = nullptr;
    CCollisionComponent* m_component = nullptr;
    std::string m_name;
    vantor::Ptr<vantor::scene::ISceneNode> m_boundNode;
    std::vector<int32_t> m_surfaceTypes;
};
