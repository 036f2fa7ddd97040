#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include <cstdint>

// The behaviour of component type id 44: another device's player in a session. So far the two looks
// the consumables switch on; the rest comes with the multiplayer subsystem.
class RemotePlayerComponent : public IComponent {
public:
    explicit RemotePlayerComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return COMPONENT_REMOTE_PLAYER; }

    // Consumable kind 7: the player's armour look is on.
    virtual void ShowArmourLook() { m_armourLook = true; }
    bool IsArmourLookShown() const { return m_armourLook; }
    // Consumable kind 8: its effect object is shown on the player (the effect comes with the
    // multiplayer subsystem's objects).
    virtual void ShowKind8Effect() { m_kind8Effect = true; }
    bool IsKind8EffectShown() const { return m_kind8Effect; }

private:
    bool m_armourLook = false;
    bool m_kind8Effect = false;
};
