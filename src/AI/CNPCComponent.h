#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include <cstdint>

// The behaviour of component type id 75: a soldier or creature the AI drives. So far it holds what riding
// on another object needs: the linked flag (bit 0 of its flags), which keeps the NPC from moving itself
// while it rides, and the dropping of its actions when it is linked. Its actions, perception and the rest
// come with the NPC actors.
class CNPCComponent : public IComponent {
public:
    enum EFlag : uint32_t {
        FLAG_LINKED = 0x1,
    };

    explicit CNPCComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return COMPONENT_NPC; }

    void SetLinked(bool linked);
    bool IsLinked() const { return (m_flags & FLAG_LINKED) != 0; }
    // Drops the current and queued actions; the NPC has none yet.
    void ResetActions(bool all);
    uint32_t GetFlags() const { return m_flags; }

private:
    uint32_t m_flags = 0;
};
