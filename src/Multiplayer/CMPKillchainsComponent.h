#pragma once

#include "Objects/IComponent.h"

#include <cstdint>

// The behaviour of component type id 157 on every multiplayer player object: the player's four
// killchains, each available once per life and active or not. So far it keeps those two states; the
// timers, messages and effects of an activation come with the multiplayer scoring. It cannot be disabled.
class CMPKillchainsComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 157;
    static constexpr int kKillchainCount = 4;
    // Killchain 3 protects its player from every hit.
    static constexpr int kProtection = 3;

    explicit CMPKillchainsComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }
    void SetEnabled(bool /*enabled*/) override {}

    // False for an index outside 0 to 3.
    bool IsKillchainActive(int index) const;
    // Sets or clears the killchain and uses it up for this life; activating one already used does
    // nothing, and so does an index above 3.
    void SetKillchainActive(int index, bool active);
    // At (re)spawn: none active, all available.
    void ResetKillchains();

private:
    uint32_t m_activeBits = 0;
    uint32_t m_usedBits = 0;
};
