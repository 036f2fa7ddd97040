#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include <cstdint>

// The behaviour of component type id 75: a soldier NPC. So far it holds the NPC's target (a handle: a
// target that went back to its pool or was destroyed reads as none), which AI groups test and set, and
// what riding on another object needs: the linked flag (bit 0 of its flags), which keeps the NPC from
// moving itself while it rides, and the dropping of its actions when it is linked.
class CNPCComponent : public IComponent {
public:
    enum EFlag : uint32_t {
        FLAG_LINKED = 0x1,
    };

    explicit CNPCComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return COMPONENT_NPC; }

    void SetTarget(CGameObject* target);
    CGameObject* GetTarget() const { return m_target.Get(); }

    void SetLinked(bool linked);
    bool IsLinked() const { return (m_flags & FLAG_LINKED) != 0; }
    // Drops the current and queued actions; the NPC has none yet.
    void ResetActions(bool all);
    uint32_t GetFlags() const { return m_flags; }

private:
    ObjectHandle m_target;
    uint32_t m_flags = 0;
};
