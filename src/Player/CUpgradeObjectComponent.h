#pragma once

#include "Objects/IComponent.h"

#include <cstdint>

class CComponentUpgradeObject;

// The behaviour of component type id 115: a credit pick-up of the level (template 4511). When the player
// comes close it adds its credits (times the difficulty's credit factor) to the balance, plays its sound
// and goes back to its pool. It is present per difficulty: bit d of its flags is cleared when it is
// collected on difficulty d, and the upgrades file keeps those bits per level.
class CUpgradeObjectComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 115;
    static constexpr uint8_t kAllDifficulties = 7;
    // Difficulties 0 to 2 have a presence bit; from this one on no pick-up shows.
    static constexpr int32_t kDifficultyCount = 3;

    explicit CUpgradeObjectComponent(CGameObject* owner) : IComponent(owner) {}

    void Init() override;
    void OnNodesChanged() override;
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }
    void SaveState(CDataStream& stream) override;
    void LoadState(CDataStream& stream) override;

    uint8_t GetFlags() const { return m_flags; }
    // Restores saved presence bits: the pick-up shows when the current difficulty's bit is set.
    void SetFlags(uint8_t flags);
    int32_t GetSoundId() const { return m_soundId; }

private:
    const CComponentUpgradeObject* Data() const;
    // Shows the pick-up, or hides it and hands it back to its pool.
    void SetPresent(bool present);

    uint8_t m_flags = 0;
    // -1: no sound (0 is a valid sound id).
    int32_t m_soundId = -1;
};
