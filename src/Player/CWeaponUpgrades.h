#pragma once

#include "Data/CDataStream.h"
#include "Objects/CHandleTable.h"
#include "Objects/Records/CComponentUpgradesManager.h"
#include "Player/DeliveryJournal.h"

#include <cstdint>
#include <string>
#include <vector>

// The player's credits and the upgrade store: what can be bought (the records of template 4510), what is
// bought, the credits earned in the current level and, per level, which credit pick-ups are still there.
// All of it is kept across runs in "../Documents/a6.dat" (save container of format 9). One instance lives
// for the run (made by CGame); its constructor publishes it through Get() and its destructor clears that.
//
// The balance is only ever held protected (ProtectValue). The records are copied from the object library
// at level start, so nothing here points into a level that has gone; the level's pick-ups are held as
// handles with the flags last seen, since a collected pick-up goes back to its pool.
class CWeaponUpgrades {
public:
    static constexpr const char* kFileName = "../Documents/a6.dat";
    static constexpr int32_t kFileFormat = 9;
    static constexpr int32_t kRecordsTemplateId = 4510;
    static constexpr int32_t kRecordsTypeId = 116;
    static constexpr int32_t kPickupTemplateId = 4511;
    static constexpr int32_t kPickupTypeId = 115;
    static constexpr int32_t kEventPurchase = 26446;
    static constexpr int32_t kEventUse = 31427;

    // Pick-up states of one level: each pick-up's object id and its presence bits (bit d: present on
    // difficulty d).
    struct LevelUpgradeObjectsInfo {
        std::string levelName;
        std::vector<int32_t> objectIds;
        std::vector<uint8_t> flags;
    };

    // What a file holds, read whole and checked before any of it is used.
    struct FileContent {
        int32_t balanceWord = 0;
        int32_t earned = 0;
        std::vector<uint8_t> bought;
        std::vector<LevelUpgradeObjectsInfo> levels;
        // The delivered purchases' transactions (DeliveryJournal), after the levels, then the coin purchases
        // waiting for the back end.
        std::vector<std::string> delivered;
        std::vector<PendingCoinDelivery> pendingCoins;
    };

    CWeaponUpgrades();
    CWeaponUpgrades(const CWeaponUpgrades&) = delete;
    CWeaponUpgrades& operator=(const CWeaponUpgrades&) = delete;
    virtual ~CWeaponUpgrades();

    static CWeaponUpgrades* Get() { return s_instance; }

    // --- Level ---------------------------------------------------------------------------------------
    // At level start: the records and difficulty factors of the running level's library, then the level's
    // pick-ups. Bought flags stay as they are while the library has as many records.
    void BindLevel();
    // The same from given data (the level's library, or a test's).
    void BindRecords(const CComponentUpgradesManager* records, std::vector<float> priceFactors,
                     std::vector<float> creditFactors);
    // Adds every pick-up of the level's zones not listed yet.
    void CollectLevelObjects();
    // Lists a pick-up (once per object id) with its current flags.
    void AddLevelObject(CGameObject& object);
    // A pick-up's flags changed (collected, or restored from the file).
    void NoteLevelObjectFlags(int32_t objectId, uint8_t flags);
    // At level end: the level's pick-ups are forgotten.
    void UnbindLevel();
    void OnLevelRestart();
    // The front end's switch that keeps the upgrade state as it is over a level restart.
    void SetKeepOverRestart(bool keep) { m_keepOverRestart = keep; }

    // --- Store ---------------------------------------------------------------------------------------
    int GetItemCount() const { return static_cast<int>(m_records.size()); }
    int FindItem(int32_t kind) const;
    float GetItemValue(int index) const;
    int32_t GetItemIcon(int index) const;
    bool IsItemFlagSet(int index) const;
    bool IsItemHidden(int index) const;
    std::string GetItemName(int index) const;
    std::string GetItemDescription(int index) const;
    // Base price times the difficulty's price factor, truncated toward zero.
    int32_t GetItemPrice(int index) const;
    bool CanBuy(int index) const;
    bool Buy(int index);
    void ApplyItem(int index);
    void ApplyAll();
    // The credit-pickup factor of the current difficulty (1 without difficulty data).
    float GetCreditFactor() const;

    // --- Credits -------------------------------------------------------------------------------------
    int32_t GetCredits() const;
    void SetCredits(int32_t credits);
    // Adds (or with a negative amount takes) credits; balance and earned stay within 0 and the int range.
    void AddCredits(int32_t amount);
    int32_t GetEarned() const { return m_earned; }
    void ResetEarned() { m_earned = 0; }

    // The purchases whose credits the balance holds, and the coin purchases waiting for the back end; saved
    // with the balance by Save and SaveCredits.
    DeliveryJournal& GetDeliveryJournal() { return m_deliveries; }
    const DeliveryJournal& GetDeliveryJournal() const { return m_deliveries; }

    // --- File ----------------------------------------------------------------------------------------
    bool Save();
    // Writes the balance and the delivery journal in one save, the rest of the file as it was on the disk.
    bool SaveCredits();
    // Mode 0 restores everything, mode 1 the balance only. False when there is no good file.
    bool LoadFile(int mode);
    void LoadCredits() { LoadFile(1); }
    // Writes the state into the save stream (a dictionary stream).
    void WriteStream();
    CDataStream& GetStream() { return m_stream; }
    // Reads a stream as read from the file: false, with nothing changed, when it is damaged.
    bool Load(CDataStream& stream, int mode);
    // Reads and checks a whole file's stream; null when sound, else why not (for the log).
    static const char* ReadContent(CDataStream& stream, FileContent& content);
    // Writes a file's content as a dictionary stream, the layout ReadContent reads.
    static void WriteContent(CDataStream& stream, const FileContent& content);

    const std::vector<LevelUpgradeObjectsInfo>& GetLevelStates() const { return m_levelStates; }

private:
    // Key selections of ProtectValue: the balance in memory, and as the file stores it.
    static constexpr bool kMemoryKey = false;
    static constexpr bool kFileKey = true;

    struct LevelObject {
        int32_t objectId = 0;
        ObjectHandle handle;
        uint8_t flags = 0;
    };

    const CContainerUpgrade* Record(int index) const;
    float PriceFactor() const;
    void StoreCredits(int64_t credits);
    void UpdateLevelEntry();
    bool ApplyContent(const FileContent& content, int mode);
    // Gives the listed pick-ups of the current level the presence bits kept for them.
    void RestoreLevelFlags();

    static CWeaponUpgrades* s_instance;

    int32_t m_earned = 0;
    std::vector<CContainerUpgrade> m_records;
    std::vector<float> m_priceFactors;
    std::vector<float> m_creditFactors;
    CDataStream m_stream{1024};
    int32_t m_balanceCopy = 0;
    std::vector<LevelObject> m_levelObjects;
    std::vector<LevelUpgradeObjectsInfo> m_levelStates;
    int32_t m_protectedBalance = 0;
    // Bought flags read from the file before any records were bound: applied by the first binding whose
    // library has as many records, so that a file read before the first level start loses nothing.
    std::vector<uint8_t> m_pendingBought;
    bool m_keepOverRestart = false;
    DeliveryJournal m_deliveries;
};
