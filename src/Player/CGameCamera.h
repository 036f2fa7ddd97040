#pragma once

#include "Objects/CGameObject.h"

#include "vantor/core/vector3d.h"

// The level camera object, made by the object library for level records of template 6. So far it is
// the game object itself with the strength of the shake that explosions give it, and the flag the
// healing consumable sets; the camera behaviour comes with the player subsystem.
class CGameCamera : public CGameObject {
public:
    static constexpr int32_t kTemplateId = 6;
    // Explosions farther than this from the camera do not shake it.
    static constexpr float kShakeReach = 50.0f;

    CGameCamera() : CGameObject(kTemplateId) {}

    // Shakes the camera for an explosion at the point: the strength falls off linearly with the
    // distance to the camera and is gone at kShakeReach. A stronger shake replaces a weaker one.
    void ShakeFromExplosion(const vantor::core::vector3df& point, float strength) {
        const float distance = point.getDistanceFrom(GetPosition());
        if (distance >= kShakeReach) {
            return;
        }
        const float shake = strength * (1.0f - distance / kShakeReach);
        if (shake > m_shake) {
            m_shake = shake;
        }
    }
    float GetShake() const { return m_shake; }
    void SetShake(float shake) { m_shake = shake; }
    // Set on the local player's device when a healing consumable (kind 0) takes effect.
    bool GetHealFlag() const { return m_healFlag; }
    void SetHealFlag(bool flag) { m_healFlag = flag; }

private:
    float m_shake = 0.0f;
    bool m_healFlag = false;
};
