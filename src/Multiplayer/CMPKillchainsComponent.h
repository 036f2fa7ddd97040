#pragma once

#include "Objects/IComponent.h"

#include <cstdint>
#include <vector>

class CComponentMPKillchains;

// The behaviour of component type id 157 on every multiplayer player object: the player's four killchains
// (rewards of a kill streak), each available once per life, active or not, and timed by its duration.
// Activating one shows its message and queues its announcement for the local player; on another player
// killchain 2 shows on the player's record and killchain 3 puts the protection effect on its avatar. It
// cannot be disabled.
class CMPKillchainsComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 157;
    static constexpr int kKillchainCount = 4;
    // Killchain 2 shows on the other players' view of its player.
    static constexpr int kShownOnPlayer = 2;
    // Killchain 3 protects its player from every hit.
    static constexpr int kProtection = 3;
    // The announcement's place in the voice queue.
    static constexpr int32_t kAnnouncementPriority = 5;

    // One killchain as the data describes it, and its state in this life.
    struct KillchainsData {
        // Kills in one life that earn it (the scoring compares).
        int32_t killCount = 0;
        // Milliseconds; 0 or less: active until deactivated.
        int32_t durationMs = 0;
        int32_t value = 0;
        // String id of the message; 0 or less: none.
        int32_t messageId = 0;
        // Sound id of the announcement.
        int32_t soundId = -1;
        int32_t remainingMs = 0;
    };

    explicit CMPKillchainsComponent(CGameObject* owner) : IComponent(owner) {}

    // One entry per data row.
    void Init() override;
    // Counts the timed active killchains down and deactivates those that ran out.
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }
    void SetEnabled(bool /*enabled*/) override {}

    // False for an index outside 0 to 3.
    bool IsKillchainActive(int index) const;
    // Not yet used in this life.
    bool IsKillchainAvailable(int index) const;
    // Sets or clears the killchain and uses it up for this life, with its effects. Activating one already
    // used does nothing, and so does an index above 3 or, once the data gave the killchains, one past them
    // (logged).
    void SetKillchainActive(int index, bool active);
    // At (re)spawn: none active, all available again.
    void ResetKillchains();
    const std::vector<KillchainsData>& GetKillchainsData() const { return m_killchains; }

private:
    const CComponentMPKillchains* GetKillchainsRecord() const;
    // The owner is this device's player.
    bool IsOwnerLocalPlayer() const;
    void ApplyEffects(int index, bool active);

    std::vector<KillchainsData> m_killchains;
    // Bit i: killchain i is active; used (no longer available in this life).
    uint32_t m_activeBits = 0;
    uint32_t m_usedBits = 0;
};
