#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"
#include "Objects/SColTriGroup.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <vector>

class CCollisionObject;
class CComponentCollision;

// The behaviour of component type id 25: an object's collision geometry in the physics world. When
// its data is made it loads the ".col" file beside the object's scene file; its first Init hands the
// triangles to the physics world, which turns them into collision objects (it owns them; this
// component lists and switches them). From then on it keeps them in the world or out of it, filters
// them and, unless the data makes them static, moves them with the object's scene node every frame.
class CCollisionComponent : public IComponent {
public:
    explicit CCollisionComponent(CGameObject* owner) : IComponent(owner) {}
    // Takes its collision objects out of the world and clears their owner: the world frees them with
    // the level, and nothing may reach this object through them meanwhile.
    ~CCollisionComponent() override;

    // Makes the own record when the level record has one, then loads the ".col" file of the data's
    // mesh name. A missing file leaves no groups, silently.
    void CreateData(CDataStream* stream) override;
    void Init() override;
    // A disabled component takes its collision objects out of the world.
    void Reset() override;
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return COMPONENT_COLLISION; }
    // Binds each collision object to its node and adds it to the world with its group and mask.
    void OnSceneNodeLoaded() override;
    void OnSceneNodeUnloaded() override;
    // Collision stays on while the object is paralysed.
    bool HasNoSaveState() const override { return false; }
    // Ignored for an object whose health record has its first flag set, and when nothing changes.
    // Disabling sets group and mask 0 on every collision object (saving the previous pair), which keeps
    // them in the world colliding with nothing; enabling gives the saved pair back.
    void SetEnabled(bool enabled) override;

    // Nothing for static data or an owner without a node; else refreshes the node tree's transforms and
    // moves each collision object to its node. Other components call it right after moving the object.
    void SyncBodiesToNode();
    // The world box of its collision objects (each shape at its place in the world); without any, the box of
    // the owner's position.
    vantor::core::aabbox3df GetWorldBox() const;
    // The first collision object whose group shares a bit with the mask; null when none.
    CCollisionObject* FindBodyByGroup(uint16_t mask) const;
    // True when the data's static flag is clear or its first flag is set.
    bool IsDynamicOrFlagged() const;
    // Keeps group and mask for collision objects made from now on and applies them to the current
    // ones, saving each one's previous pair.
    void SetCollisionFilter(uint16_t group, uint16_t mask);
    // Applies group and mask to every collision object, always saving the previous pair; the own
    // filter is not touched.
    void ApplyCollisionFilter(uint16_t group, uint16_t mask);
    void RestoreCollisionFilter();

    // The physics world hands over each collision object it makes for this component, and tells it
    // when it frees one with the level.
    void AddBody(CCollisionObject* body) { m_bodies.push_back(body); }
    void ForgetBody(const CCollisionObject* body);

    const std::vector<CCollisionObject*>& GetBodies() const { return m_bodies; }
    const std::vector<SColTriGroup>& GetTriangleGroups() const { return m_triangleGroups; }
    const CComponentCollision* GetCollisionData() const;
    bool IsStatic() const;
    bool HasOwnCollisionFilter() const { return m_hasOwnFilter; }
    uint16_t GetOwnCollisionGroup() const { return m_ownGroup; }
    uint16_t GetOwnCollisionMask() const { return m_ownMask; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetLinkedNode() const { return m_linkedNode; }
    bool IsInitialised() const { return m_initialised; }

protected:
    // Filled by CreateData; emptied by the first Init.
    std::vector<SColTriGroup> m_triangleGroups;

private:
    void RemoveBodiesFromWorld();

    bool m_initialised = false;
    vantor::Ptr<vantor::scene::ISceneNode> m_linkedNode;
    bool m_hasOwnFilter = false;
    uint16_t m_ownGroup = 0;
    uint16_t m_ownMask = 0;
    std::vector<CCollisionObject*> m_bodies;
};
