#pragma once

#include "Multiplayer/GamePlayerDescription.h"
#include "Objects/IComponent.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class CComponentMPLoadout;
class GameMpManager;

// The behaviour of component type id 58 on every multiplayer player object: the player's loadout. It keeps
// the loadout record the player chose (nine 1-based rows: primary and secondary weapon, two add-ons of
// each, two perks, an item; then a flag) and what those rows resolve to through the armory's tables (game
// ids of the weapons, add-ons and item, the perk ids), runs the timed perk (perk 3, whose duration is
// the loadout rules' first value) and plays the perk sounds the rules name. It cannot be disabled.
class CMPLoadoutComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 58;
    static constexpr int32_t kTimedPerk = 3;
    static constexpr int32_t kHealthPerk = 5;
    static constexpr int32_t kLowHealthPerk = 4;
    static constexpr int kPerkSlots = 2;
    using Record = GamePlayerDescription::Loadout;
    // The record's words.
    static constexpr size_t kPrimaryRow = 0;
    static constexpr size_t kSecondaryRow = 1;
    static constexpr size_t kFirstAddOnRow = 2;
    static constexpr size_t kFirstPerkRow = 6;
    static constexpr size_t kItemRow = 8;
    static constexpr size_t kFlag = 9;

    explicit CMPLoadoutComponent(CGameObject* owner) : IComponent(owner) {}

    // Turns the rules' perk sound names into sound ids; names without a sound are dropped.
    void Init() override;
    // Runs the timed perk; on the local player adds the time to the session's count of each perk held.
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }
    void SetEnabled(bool /*enabled*/) override {}

    // The loadout rules; null when the object has none.
    const CComponentMPLoadout* GetLoadoutData() const;

    // Takes a player's loadout record and resolves its rows through the session's tables: a weapon row
    // below 1 or outside its table is no weapon (-1), an add-on or item row below 1 none (0); a perk row
    // outside the table gives the first perk. In game mode 7 nothing changes.
    void ApplyLoadout(const Record& record);
    // Back to no loadout: weapons -1, everything else 0, the record's rows -1, -1, then 0.
    void ResetLoadout();
    const Record& GetLoadoutRecord() const { return m_record; }
    int32_t GetLoadoutFlag() const { return m_record[kFlag]; }
    int32_t GetPrimaryWeaponId() const { return m_primaryWeaponId; }
    int32_t GetSecondaryWeaponId() const { return m_secondaryWeaponId; }
    // The add-on is on the weapon: one of the primary's two when the weapon is the primary, or of the
    // secondary's.
    bool HasAddOn(int32_t weaponId, int32_t addOnId) const;
    // The item equipped; 0 asks whether there is none.
    bool HasItem(int32_t itemId) const { return itemId == m_itemId; }

    // The perk of a slot (0 or 1): 1 to 15, 0 for none.
    void SetPerk(int slot, int32_t perkId);
    // True for a perk id 1 to 15 held in either slot.
    bool HasPerk(int32_t perkId) const;
    // At spawn: the timed perk starts over when it is held, else it counts as already expired.
    void ResetPerkTimer();
    // The timed perk is held and has not run out.
    bool IsPerkTimerRunning() const;
    // Plays the sound of a perk id 1 to 15 once; another id, or one past the rules' sounds, plays nothing
    // (the latter logged).
    void PlayPerkSound(int32_t perkId);
    const std::vector<int32_t>& GetPerkSounds() const { return m_perkSounds; }

    // The loadout the player was made with: five weapon template ids, -1 empty (the session's local loadout).
    void ApplyLoadout(const std::array<int32_t, 5>& weapons) { m_weapons = weapons; }
    const std::array<int32_t, 5>& GetLoadoutWeapons() const { return m_weapons; }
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
    // The owner is this device's player (whose perk times the session counts).
    bool IsOwnerLocalPlayer(const GameMpManager& session) const;

    Record m_record = GamePlayerDescription::EmptyLoadout();
    int32_t m_primaryWeaponId = -1;
    int32_t m_secondaryWeaponId = -1;
    int32_t m_primaryAddOns[2] = {};
    int32_t m_secondaryAddOns[2] = {};
    int32_t m_perks[kPerkSlots] = {};
    int32_t m_itemId = 0;
    int32_t m_perkTimerMs = 0;
    std::vector<int32_t> m_perkSounds;
    std::array<int32_t, 5> m_weapons{-1, -1, -1, -1, -1};
    bool m_hasJetpack = false;
    int32_t m_itemType = -1;
    std::vector<int32_t> m_powerTypes;
};
