#pragma once

#include "Objects/IComponent.h"

#include <cstdint>

class CComponentPowerUp;

// The behaviour of component type id 74: a pickup lying in the level, placed by it, respawned by it or
// dropped by a killed enemy or player. When the local player comes close it gives ammunition, a weapon or
// throwables to the player's weapon manager and special powers, shows the pickup's icon, plays its sound and
// goes; the level brings it back after its respawn delay.
class CPowerUpComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 74;
    // Sent when the owner is activated: the last picker is forgotten.
    static constexpr int kMessageActivated = 27;
    // How long a pickup's icon shows.
    static constexpr int32_t kIconMs = 2000;
    // Objects made at run time (dropped power-ups) have ids from here on; placed ones below.
    static constexpr int32_t kFirstRuntimeId = 900000;

    explicit CPowerUpComponent(CGameObject* owner) : IComponent(owner) {}

    // The pickup sound's id; no last picker.
    void Init() override;
    // Single player: the local player within the pickup distance picks it up.
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }

    // The object's power-up; when it has none but carries linked objects, the index-th linked object
    // replaces the reference and its power-up is the answer. Null otherwise.
    static CPowerUpComponent* FindPowerUp(CGameObject*& object, int index);

    // The data's fields; a power-up without data gives nothing (-1, -1, 0, -1).
    int32_t GetWeaponId() const;
    int32_t GetThrowableType() const;
    int32_t GetAmount() const;
    int32_t GetRespawnDelay() const;
    // True when it names no weapon, else whether the local player's weapon manager has that weapon
    // available (false without a weapon manager).
    bool HasWeapon() const;

    // The local player's single-player pickup: throwables up to their maximum, the weapon or its
    // ammunition, the icon; used (gone, and listed for its respawn) when it gave something.
    void PickUp();

    // Dropped by the session player of that participant index.
    void SetDropped(int32_t dropper) {
        m_dropped = true;
        m_dropper = dropper;
    }
    bool IsDropped() const { return m_dropped; }
    int32_t GetDropper() const { return m_dropper; }
    int32_t GetLastPicker() const { return m_lastPicker; }

private:
    const CComponentPowerUp* GetPowerUpData() const;
    // The pickup's icon, which also counts one dropped power-up of the owner's zone as taken.
    void ShowIcon(int32_t throwableType, int32_t weaponId, int32_t value) const;
    // Respawn and drop bookkeeping, the sound, and the owner leaves the level.
    void Consume();

    int32_t m_soundId = -1;
    bool m_dropped = false;
    int32_t m_dropper = -1;
    int32_t m_lastPicker = -1;
};
