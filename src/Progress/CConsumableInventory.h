#pragma once

#include <cstdint>
#include <memory>

class CComponentConsumablesData;
class IComponentData;

// The player's consumable items: nine kinds (0 to 8), how many of each the player holds (saved in
// "../Documents/a8.dat"), a cool-down per kind (not saved) and a copy of the designer record
// (CComponentConsumablesData, template 245003). Using an item spends it, shows its message, applies
// or forwards its effect in a multiplayer match and reports the use to the tracking client. One
// instance exists: the constructor publishes it through Get() and the destructor clears that pointer.
// Game thread only.
//
// The file: the save container of format 0 around a stream of the nine counts, kind 0 first, each a
// big-endian int32 (36 bytes before sealing).
class CConsumableInventory {
public:
    static constexpr const char* kFileName = "../Documents/a8.dat";
    static constexpr int32_t kFileFormat = 0;
    static constexpr int kKindCount = 9;
    // The object library's template and type id of the designer record.
    static constexpr int32_t kDefinitionsTemplate = 245003;
    static constexpr int32_t kDefinitionsType = 15;
    // Tracking: a use queues this event with the kind's item id and the game mode's id.
    static constexpr int32_t kTrackUse = 31427;
    static constexpr int32_t kTrackModeSingle = 31428;
    static constexpr int32_t kTrackModeMultiplayer = 28349;
    static constexpr int32_t kTrackModeTournament = 28350;

    CConsumableInventory();
    CConsumableInventory(const CConsumableInventory&) = delete;
    CConsumableInventory& operator=(const CConsumableInventory&) = delete;
    ~CConsumableInventory();

    static CConsumableInventory* Get() { return s_instance; }

    // Reads the counts; a missing, refused or short file gives one item of each kind and every kind
    // ready, written back at once (false).
    bool Load();
    // Writes the nine counts; false when they could not be written (the old file is then kept whole).
    bool Save() const;
    // Replaces the definitions by a copy of the record (a record of another type is taken as none).
    void SetDefinitions(const IComponentData* record);
    const CComponentConsumablesData* GetDefinitions() const { return m_definitions.get(); }

    // Counts per kind; a kind outside 0 to 8 holds nothing and takes nothing.
    int32_t GetCount(int32_t kind) const;
    void SetCount(int32_t kind, int32_t count);
    // How many kinds have at least one item.
    int32_t CountAvailableKinds() const;
    // Milliseconds until the kind can be used again; ready at 0 or below.
    int32_t GetCooldown(int32_t kind) const;
    void ClearCooldowns();
    // Every running cool-down goes down by the elapsed time (it may go below 0).
    void Tick(int32_t elapsedMs);

    // The first definition with the key: its first name-and-value pair with firstPair set, else its
    // second. Nothing is written when no definition has the key.
    void LookupDefinition(int32_t key, const char** name, int32_t* value, bool firstPair) const;
    // Element 10 of the first definition with the key, 0 when none; the setter sets it in every one.
    int32_t GetDefinitionValue(int32_t key) const;
    void SetDefinitionValue(int32_t key, int32_t value);
    // The kind's price (element 10 of its definitions), as the downloaded price list gives it.
    void SetPrice(int32_t kind, int32_t price) { SetDefinitionValue(kind, price); }
    // The localised texts named by elements 6 and 7 of the first definition with the key; null when
    // no definition has it.
    const char* GetDefinitionText6(int32_t key) const;
    const char* GetDefinitionText7(int32_t key) const;
    // Fields 3, 5 and 6 of the record (0 without one).
    float GetRecordValue3() const;
    float GetRecordValue5() const;
    float GetRecordValue6() const;
    // The consumable whose effect a player's first effect timer measures (kind 3): the chance (0 to 1) that it
    // changes a hit's damage, and the factor it then applies to the damage multiplier.
    float GetHitChance() const;
    float GetHitFactor() const;

    // Spends one item of the kind unless it cools down or none is left: the cool-down starts, the
    // counts are saved, the running level shows the kind's message, the effect is applied or sent to
    // the host, and the use is tracked.
    void Use(int32_t kind);
    // Applies a kind's effect to the multiplayer participant with the player id (also for the uses
    // other devices announce).
    void ApplyEffect(int32_t playerId, int32_t kind);

private:
    static CConsumableInventory* s_instance;

    void ResetToDefaults();
    void ShowUseMessage(int32_t kind) const;
    void SendUseEffect(int32_t kind);
    void TrackUse(int32_t kind) const;

    int32_t m_counts[kKindCount];
    int32_t m_cooldowns[kKindCount] = {};
    std::unique_ptr<CComponentConsumablesData> m_definitions;
};
