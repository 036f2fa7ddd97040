#pragma once

#include "Objects/IComponent.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class CComponentMPLoadout;

// The behaviour of component type id 58 on every multiplayer player object: the player's loadout. So far
// it holds the two perks and runs the timed perk (perk 3, whose duration is the loadout rules' first
// value); resolving a chosen loadout through the armory's tables, add-ons, items and perk sounds come
// with the multiplayer progression. It cannot be disabled.
class CMPLoadoutComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 58;
    static constexpr int32_t kTimedPerk = 3;
    static constexpr int32_t kHealthPerk = 5;
    static constexpr int32_t kLowHealthPerk = 4;
    static constexpr int kPerkSlots = 2;

    explicit CMPLoadoutComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }
    void SetEnabled(bool /*enabled*/) override {}

    // The loadout rules; null when the object has none.
    const CComponentMPLoadout* GetLoadoutData() const;
    // The perk of a slot (0 or 1): 1 to 15, 0 for none.
    void SetPerk(int slot, int32_t perkId);
    // True for a perk id 1 to 15 held in either slot.
    bool HasPerk(int32_t perkId) const;
    // At spawn: the timed perk starts over when it is held, else it counts as already expired.
    void ResetPerkTimer();
    // The timed perk is held and has not run out.
    bool IsPerkTimerRunning() const;
    // The loadout the player was made with: five weapon template ids, -1 empty (the session's local loadout).
    void ApplyLoadout(const std::array<int32_t, 5>& weapons) { m_weapons = weapons; }
    const std::array<int32_t, 5>& GetLoadoutWeapons() const { return m_weapons; }
    // A session player's chosen loadout (ten words: weapons, add-ons, perks, item and flag, as indices into
    // the unlock tables); kept for the armory's tables to resolve.
    void ApplyLoadout(const std::array<int32_t, 10>& chosen) { m_chosen = chosen; }
    const std::array<int32_t, 10>& GetChosenLoadout() const { return m_chosen; }
    // Whether the loadout carries the jetpack.
    bool HasJetpack() const { return m_hasJetpack; }
    void SetHasJetpack(bool hasJetpack) { m_hasJetpack = hasJetpack; }
    // The percentage of extra maximum health that the health perk gives.
    float GetHealthPerkPercent() const;
    // Below this percentage of its maximum health a player with the low-health perk is shown it.
    float GetLowHealthThreshold() const;
    // The durations (ms) of the damage over time (perk 10) and of the timed effect (perk 13) it deals, the
    // damage over time per second, and the health per second perk 12 gives back to what the player drives;
    // 0 without loadout rules.
    int32_t GetDamageOverTimeDuration() const;
    int32_t GetTimedEffectDuration() const;
    float GetDamageOverTimeRate() const;
    float GetRegenerationRate() const;
    // The special powers' item and the power types of the loadout the player was made with (the item type
    // -1: none); the special powers select that item and unlock exactly those powers.
    void SetItemType(int32_t type) { m_itemType = type; }
    int32_t GetItemType() const { return m_itemType; }
    void SetPowerTypes(std::vector<int32_t> types) { m_powerTypes = std::move(types); }
    bool HasPowerType(int32_t type) const {
        return std::find(m_powerTypes.begin(), m_powerTypes.end(), type) != m_powerTypes.end();
    }

private:
    // The timed perk's duration in milliseconds.
    float GetTimedPerkDuration() const;

    int32_t m_perks[kPerkSlots] = {};
    int32_t m_perkTimerMs = 0;
    std::array<int32_t, 5> m_weapons{-1, -1, -1, -1, -1};
    std::array<int32_t, 10> m_chosen{-1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
    bool m_hasJetpack = false;
    int32_t m_itemType = -1;
    std::vector<int32_t> m_powerTypes;
};
