#pragma once

#include "Objects/CGameObject.h"

// The level camera object, made by the object library for level records of template 6. So far it is
// the game object itself and the flag the healing consumable sets; the camera behaviour comes with the
// player subsystem.
class CGameCamera : public CGameObject {
public:
    static constexpr int32_t kTemplateId = 6;

    CGameCamera() : CGameObject(kTemplateId) {}

    // Set on the local player's device when a healing consumable (kind 0) takes effect.
    bool GetHealFlag() const { return m_healFlag; }
    void SetHealFlag(bool flag) { m_healFlag = flag; }

private:
    bool m_healFlag = false;
};
