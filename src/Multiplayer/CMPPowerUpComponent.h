#pragma once

#include "Objects/IComponent.h"

#include <cstdint>

class CComponentMPPowerUp;

// The behaviour of component type id 120: a health or armour power-up of a multiplayer match. The server gives
// it to the first player of the table that touches it; every device applies it to that player when the
// server's message 37 arrives, and the level brings it back after its respawn seconds (0: never).
class CMPPowerUpComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 120;
    // Kinds: health, and health that overflows into armour; any other kind only sounds.
    static constexpr int32_t kKindHealth = 3;
    static constexpr int32_t kKindHealthAndArmour = 2;
    // The announcer's line of an armour power-up.
    static constexpr int32_t kVoiceArmour = 17;

    explicit CMPPowerUpComponent(CGameObject* owner) : IComponent(owner) {}

    // Resolves the pick-up sound.
    void Init() override;
    // Server: the first player of the table in reach, alive and active, takes it.
    void Update(int elapsedMs) override;
    void OnMessage(int /*message*/, void* /*parameter*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    // Gives the power-up to the player: false when it refuses (a health power-up at full health).
    bool ApplyToPlayer(int32_t playerIndex);
    // The player took it: applied, the object leaves (message 37 on every device).
    void TakenBy(int32_t playerIndex);
    int32_t GetRespawnSeconds() const;
    const CComponentMPPowerUp* GetPowerUpData() const;

private:
    void PlayPickUpSound(int32_t playerIndex) const;

    int32_t m_soundId = -1;
};
