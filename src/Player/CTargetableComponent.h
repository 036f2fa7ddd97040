#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include <cstdint>

// The behaviour of component type id 141: what makes an object a target of shots and picks. So far
// it keeps its flags and the collision filter of its bodies; hit shapes and tests come with the
// damage road. It keeps running while its object is paralysed.
class CTargetableComponent : public IComponent {
public:
    explicit CTargetableComponent(CGameObject* owner) : IComponent(owner) {}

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

private:
    bool m_active = true;
    bool m_pickable = true;
    bool m_dataFlag = false;
    uint16_t m_group = 0;
    uint16_t m_mask = 0;
    uint16_t m_savedGroup = 0;
    uint16_t m_savedMask = 0;
};
