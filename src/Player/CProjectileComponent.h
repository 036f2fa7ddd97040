#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include <cstdint>

// The behaviour of component type id 40: a shot in flight. So far it keeps the ids the shot accuracy
// needs: the volley the shot belongs to (CPlayerStats::AddShot, -1 when none) and its own shot id,
// both reported to CPlayerStats::EndShot when the shot ends. Flight and hits come with the weapons.
class CProjectileComponent : public IComponent {
public:
    explicit CProjectileComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return COMPONENT_PROJECTILE; }

    int32_t GetVolleyId() const { return m_volleyId; }
    void SetVolleyId(int32_t volleyId) { m_volleyId = volleyId; }
    int32_t GetShotId() const { return m_shotId; }
    void SetShotId(int32_t shotId) { m_shotId = shotId; }
    // The percentage of its damage that the shot deals to vehicles and mechs in a session (its data's
    // VehicleDamagePercent; 100 until the projectile data is read).
    float GetVehicleDamagePercent() const { return m_vehicleDamagePercent; }
    void SetVehicleDamagePercent(float percent) { m_vehicleDamagePercent = percent; }

private:
    int32_t m_volleyId = -1;
    int32_t m_shotId = -1;
    float m_vehicleDamagePercent = 100.0f;
};
