#pragma once

#include "Objects/IComponent.h"

#include "vantor/core/stringc.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <string>
#include <vector>

class CComponentPowerManager;
class CSprite;
class GameMpManager;
struct CContainerPowers;
struct CContainerPowers_;
class PlayerComponent;

// The local player's special powers (slow motion, super jump, invisibility, paralyse, melee, repel, lift,
// grab, jetpack) and throwable or usable items (grenades, mines, health kit, ammunition pack, cure): which
// powers are unlocked and selected, how many items are left, each power's cooldown. It starts a power or an
// item, pays its cost, applies the instant powers, and when the hands animation releases the throw it takes
// the object from its pool and throws it. The player component creates it in its own data creation with
// its owner and the powers' template id, keeps it and runs its Init, frame and save record; the object
// factory never builds it.
class CSpecialPowersComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 73;
    // The powers' data of the game when the player data names none.
    static constexpr int32_t kSinglePlayerTemplate = 72;
    static constexpr int32_t kMultiplayerTemplate = 2571;

    // Item types.
    static constexpr int32_t kItemGrenade = 1;
    static constexpr int32_t kItemMine = 2;
    static constexpr int32_t kItemHealthKit = 6;
    static constexpr int32_t kItemAmmoPack = 16;
    static constexpr int32_t kItemCure = 19;
    // Power types.
    static constexpr int32_t kPowerParalyze = 3;
    static constexpr int32_t kPowerSlow = 4;
    static constexpr int32_t kPowerMelee = 7;
    static constexpr int32_t kPowerSuperJump = 8;
    static constexpr int32_t kPowerInvisibility = 9;
    static constexpr int32_t kPowerRepel = 10;
    static constexpr int32_t kPowerGrab = 11;
    static constexpr int32_t kPowerJetpack = 12;
    static constexpr int32_t kPowerLift = 18;
    // The level's slow-motion kind of the slow power.
    static constexpr int32_t kSlowMotionKind = 2;
    // The damage kind of a melee hit.
    static constexpr int32_t kMeleeDamageKind = 5;
    // A melee hit deals the entry's per-second damage over one nominal frame of this many ms, whatever the
    // frame it lands in.
    static constexpr float kMeleeHitSeconds = 0.033f;
    // The throw message's command name, and the tracking events of a grenade or mine use.
    static constexpr const char* kThrowCommand = "throw";
    static constexpr int32_t kTrackConsumableUse = 31427;
    static constexpr int32_t kTrackGrenade = 28699;
    static constexpr int32_t kTrackMine = 28700;
    static constexpr int32_t kTrackSinglePlayer = 31428;
    // What a session hears of the local player's powers: an action of its avatar {49, participant, action}
    // (items by type, grenade-like throws as kActionThrow, the quick melee as the melee type), its health
    // made full {52, participant} and its repel {101, participant}; the cure clears its effects as
    // consumable use kind kConsumableClearEffects.
    static constexpr uint8_t kSessionAction = 49;
    static constexpr uint8_t kSessionFullHealth = 52;
    static constexpr uint8_t kSessionRepel = 101;
    static constexpr int32_t kActionThrow = 17;
    static constexpr int32_t kConsumableClearEffects = 9;

    struct SpecialPowerInfo {
        int32_t type = 0;
        bool unlocked = false;
    };

    // Looks up the designer data (the template's record 73; a template of -1 takes that of the game) and
    // counts one user of the pool of every item's and power's object.
    CSpecialPowersComponent(CGameObject* owner, int32_t templateId);
    ~CSpecialPowersComponent() override;

    void CreateData(CDataStream* /*stream*/) override {}
    // Sizes the item and power slots from the data: item counts full in a multiplayer session or with free
    // reloads, else empty; powers unlocked and selected as the data starts them (melee in a session).
    void Init() override;
    // Counts the cooldowns down.
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // Item counts, count factors, the powers' types and locks, the selected power and item.
    void SaveState(CDataStream& stream) override;
    // Reads what the record holds into the existing slots and stops cleanly at its end.
    void LoadState(CDataStream& stream) override;

    // --- Queries -------------------------------------------------------------------------------------------
    int32_t GetTemplateId() const { return m_templateId; }
    const CComponentPowerManager* GetPowerData() const { return m_data; }
    int GetSelectedPower() const { return m_selectedPower; }
    int GetSelectedItem() const { return m_selectedItem; }
    // The first power entry (powers true) or item entry (false) of the type; -1 when none.
    int FindPower(int32_t type, bool powers) const;
    // The same for a name, case-insensitive: items "grenade" and "mine"; powers "paralyze", "slow",
    // "melee", "superjump", "invisibility", "repel", "jetpack", "lift". -1 for any other.
    int FindPowerByName(const char* name, bool powers) const;
    // The item slot holding the type; -1 when none.
    int FindItemSlot(int32_t type) const;
    int GetItemEntryCount() const;
    int GetPowerEntryCount() const;
    int GetItemSlotCount() const { return static_cast<int>(m_itemTypes.size()); }
    int GetPowerSlotCount() const { return static_cast<int>(m_powers.size()); }
    // The items left in the slot; 0 outside the slots.
    int32_t GetItemCount(int slot) const;
    // The entry's maxCount times the slot's factor, truncated; -1 (unlimited) stays -1; 0 outside the slots
    // or without an entry.
    int32_t GetItemMaxCount(int slot) const;
    void SetItemCountFactor(int slot, float factor);
    // -1 for a slot outside the list.
    int32_t GetPowerType(int slot) const;
    // Unlocked, or every power is through the settings.
    bool IsPowerUnlocked(int slot) const;
    // Unlocked and not cooling down.
    bool IsPowerReady(int slot) const;
    int32_t GetCooldown(int slot) const;
    // The entry's floatValue when enabled and the entry exists.
    bool GetPowerAmount(int entry, bool enabled, float* out) const;
    // The current weapon idle and an item slot selected; then the selected power ready, or items left.
    bool CanUse(bool power) const;
    // The HUD sprite of the item slot (its record's sprite file, loaded by Init); null when it names none or
    // the file could not be loaded.
    CSprite* GetItemSprite(int slot) const;
    // The selected item slot holds the mine.
    bool IsMineSelected() const {
        return IsSlot(m_selectedItem) && m_itemTypes[static_cast<size_t>(m_selectedItem)] == kItemMine;
    }
    vantor::scene::ISceneNode* GetHeldNode() const { return m_heldNode.get(); }
    bool IsMeleeCostPending() const { return m_meleeCostPending; }

    // --- Selection -----------------------------------------------------------------------------------------
    void SelectItem(int slot);
    void SetSelectedPower(int slot);
    // As SetSelectedPower, only for an unlocked slot (or with every power unlocked).
    void SelectPower(int slot);
    void UnlockPower(int slot);
    // A locked selected power hands the selection to the first unlocked slot (it stays without one).
    void LockPower(int slot);

    // --- Use -----------------------------------------------------------------------------------------------
    // Starts the selected power. Unforced, a power still cooling down or whose cost is not below the
    // player's health is refused. A forced use never takes the last point of health.
    void ActivatePower(bool force);
    // Uses the selected item: health kit, cure and ammunition pack at once, the others through the item's
    // action on the current weapon, whose animation releases the throw.
    void UseSelectedItem();
    // The release frame of the hands animation: the power's effect, then its object (or the item's) is
    // taken from its pool, placed in the hand and thrown.
    void ReleaseThrow(bool power);
    // One hit of the melee action on every living object in reach that is not of the player's team; the
    // first hit of an action pays the melee cost. In a session only the targeted enemy player is hit,
    // through the session's power hits, and nothing is paid.
    void MeleeHit();
    // The melee action outside the powers' selection, unless it is cooling down.
    void QuickMelee();
    // Adds up to n items to the slot, never past its maximum; the number actually added (0 when full).
    int32_t AddItems(int slot, int32_t n);

private:
    bool IsSlot(int slot) const { return slot >= 0 && static_cast<size_t>(slot) < m_itemTypes.size(); }
    bool IsPowerSlot(int slot) const { return slot >= 0 && static_cast<size_t>(slot) < m_powers.size(); }
    const CContainerPowers* ItemEntry(int entry) const;
    const CContainerPowers_* PowerEntry(int entry) const;
    // The selected power slot compared with the first entry of the type.
    bool SelectedIs(int32_t type) const;
    // The entry of the selected item slot's type, or null.
    const CContainerPowers* SelectedItemEntry() const;
    // The node of the first-person model named so, held until the next use.
    void HoldNode(const vantor::core::stringc& name);
    // Takes the cost from the player's health (never below 1) and restarts its regeneration pause.
    void PayCost(int32_t cost);
    // A session's loadout (of the local participant's object) chooses the selected item and unlocks exactly
    // the powers it holds; without a loadout the data's choices stay.
    void ApplyLoadout(GameMpManager& session);
    void ApplyInstantPower(int32_t type, bool pay);
    // The session's melee hit on the targeted enemy player: the server applies it, a client reports it and
    // shows the hit.
    void MeleeHitSession(const CContainerPowers_& entry, GameMpManager& session);
    bool PlayerHealthAbove(int32_t cost) const;
    // The item slots' sprites go into the HUD's sprite cache (given back by the next load and by the
    // destructor); defined with the HUD's sprites.
    void LoadItemSprites();
    void UnloadItemSprites();
    bool PowersAreFree() const;
    bool AllPowersUnlocked() const;
    void ShowSelection() const;
    void RefreshPowers() const;

    std::vector<int32_t> m_itemTypes;
    // The sprite file each item slot loaded, empty for none. The sprite itself is looked up in the cache when
    // asked for, so a sheet the cache replaces is never used stale.
    std::vector<std::string> m_itemSpriteFiles;
    std::vector<SpecialPowerInfo> m_powers;
    std::vector<float> m_itemCountFactors;
    std::vector<int32_t> m_itemCounts;
    int m_selectedItem = 0;
    int m_selectedPower = 0;
    PlayerComponent* m_playerComponent = nullptr;
    const CComponentPowerManager* m_data = nullptr;
    vantor::Ptr<vantor::scene::ISceneNode> m_heldNode;
    bool m_meleeCostPending = true;
    std::vector<int32_t> m_cooldowns;
    int32_t m_templateId;
};
