#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

// The behaviour of component type id 75: a soldier NPC. So far it holds the NPC's target (a handle: a
// target that went back to its pool or was destroyed reads as none), which AI groups test and set.
class CNPCComponent : public IComponent {
public:
    explicit CNPCComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return COMPONENT_NPC; }

    void SetTarget(CGameObject* target);
    CGameObject* GetTarget() const { return m_target.Get(); }

private:
    ObjectHandle m_target;
};
