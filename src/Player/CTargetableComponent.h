#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCollisionBody;
struct THitRecord;
struct SHitSegment;

// The behaviour of component type id 141: what makes an object a target of shots and picks. So far
// it keeps its flags, the collision filter of its bodies and the hit shapes that segments are tested
// against; the shapes' set-up from data comes with the damage road. It keeps running while its object is
// paralysed.
class CTargetableComponent : public IComponent {
public:
    explicit CTargetableComponent(CGameObject* owner);
    ~CTargetableComponent() override;

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return COMPONENT_TARGETABLE; }
    bool HasNoSaveState() const override { return false; }

    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    // Ray picks over the zones skip objects without it.
    bool IsPickable() const { return m_pickable; }
    void SetPickable(bool pickable) { m_pickable = pickable; }
    bool HasDataFlag() const { return m_dataFlag; }
    void SetDataFlag(bool flag) { m_dataFlag = flag; }

    // Sets the group and mask of the bodies; with save, each previous value is kept first when it
    // changes, for RestoreCollisionFilters.
    void SetCollisionFilters(uint16_t group, uint16_t mask, bool save);
    void RestoreCollisionFilters();
    uint16_t GetCollisionGroup() const { return m_group; }
    uint16_t GetCollisionMask() const { return m_mask; }

    // The shapes segments are tested against (owned).
    void AddHitShape(std::unique_ptr<CCollisionBody> shape);
    // While active and the object lives: tests the segment against the hit shapes and fills the record
    // with the nearest shape hit nearer than the record's distance; true when one was.
    bool HitTest(const SHitSegment& segment, THitRecord& hit, int mode) const;

    // The owner's ragdoll (component type 142), which the physics' ragdolls bring: whether there is one,
    // and the scene node of one of its bodies (null outside its bodies, and while ragdolls do not exist).
    static constexpr int32_t kRagdollTypeId = 142;
    bool HasRagdoll() const;
    vantor::Ptr<vantor::scene::ISceneNode> GetRagdollBodyNode(int32_t bodyIndex) const;

private:
    std::vector<std::unique_ptr<CCollisionBody>> m_hitShapes;
    bool m_active = true;
    bool m_pickable = true;
    bool m_dataFlag = false;
    uint16_t m_group = 0;
    uint16_t m_mask = 0;
    uint16_t m_savedGroup = 0;
    uint16_t m_savedMask = 0;
};
