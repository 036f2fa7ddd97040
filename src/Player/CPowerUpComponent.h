#pragma once

#include "Objects/IComponent.h"

#include <cstdint>

class CComponentPowerUp;

// The behaviour of component type id 74: a pickup lying in the level, placed by it or dropped by a killed
// enemy or player. So far it answers what it gives and remembers who dropped it; the pickup itself, its
// icon and sound come with the power-ups.
class CPowerUpComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 74;

    explicit CPowerUpComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    // The data's fields; a power-up without data gives nothing (-1, -1, 0, -1).
    int32_t GetWeaponId() const;
    int32_t GetThrowableType() const;
    int32_t GetAmount() const;
    int32_t GetRespawnDelay() const;
    // True when it names no weapon, else whether the local player's weapon manager has that weapon
    // available (false without a weapon manager).
    bool HasWeapon() const;

    // Dropped by the session player of that participant index.
    void SetDropped(int32_t dropper) {
        m_dropped = true;
        m_dropper = dropper;
    }
    bool IsDropped() const { return m_dropped; }
    int32_t GetDropper() const { return m_dropper; }

private:
    const CComponentPowerUp* GetPowerUpData() const;

    bool m_dropped = false;
    int32_t m_dropper = -1;
};
