#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include <cstdint>

// The behaviour of component type id 160: a mech of a multiplayer match. So far it holds the
// player that controls it (-1: none).
class CRemoteMechComponent : public IComponent {
public:
    explicit CRemoteMechComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return COMPONENT_REMOTE_MECH; }

    int32_t GetControllingPlayer() const { return m_controllingPlayer; }
    void SetControllingPlayer(int32_t player) { m_controllingPlayer = player; }

private:
    int32_t m_controllingPlayer = -1;
};
