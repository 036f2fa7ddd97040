#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include <cstdint>

class CComponentDamageEmitter;

// The behaviour of component type id 104: once the command "activate" reaches its object, the object
// is a source of area damage for the record's duration. Every frame of that time it posts an explosion
// (EvGrenadeExplode) at the object's position whose damage is the record's rate times the frame's
// length; whatever reacts to explosions takes the damage.
class CDamageEmitterComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 104;

    // Listens to the messages of its object, where commands arrive.
    explicit CDamageEmitterComponent(CGameObject* owner);
    ~CDamageEmitterComponent() override;

    void Init() override;
    void Update(int elapsedMs) override;
    // The script command "activate" (any case) starts, or restarts, the time.
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }

    bool IsActive() const { return m_active; }
    int32_t GetRemainingMs() const { return m_remainingMs; }

private:
    const CComponentDamageEmitter* GetEmitterData() const;

    bool m_active = false;
    int32_t m_remainingMs = -1;
};
