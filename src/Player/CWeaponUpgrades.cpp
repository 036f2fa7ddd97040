/*
 * Sells upgrades for credits and gives them to the player, and keeps the list of the level's
 * upgrade pick-ups. BindLevel has to run first: it copies the records from the level's object
 * library, takes the difficulty's price and credit factors and carries the bought flags over. Buy
 * checks with CanBuy, charges the balance, sets the record's bought flag and has ApplyItem hand
 * the upgrade over. That flag is the state the steps share: consumable kinds clear it once given,
 * weapon kinds keep it so that ApplyAll can give them again. The balance is held in encoded form
 * and goes through GetCredits and SetCredits.
 */
#include "Player/CWeaponUpgrades.h"

#include "Data/ProtectValue.h"
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Level/CZoneManager.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentDifficultyLevels.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CUpgradeObjectComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/IPlayerHost.h"
#include "Player/PlayerComponent.h"

#include "bkot/TrackingManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

CWeaponUpgrades* CWeaponUpgrades::s_instance = nullptr;

namespace {

// Record kinds (the low byte of a record's kind).
enum EUpgradeKind : int32_t {
    // The order of the kinds matters: ApplyItem tests them as ranges and uses them as indexes into
    // the two tables below.
    UPGRADE_HEALTH_FIRST = 0,
    UPGRADE_HEALTH_LAST = 2,
    UPGRADE_GRENADES = 3,
    UPGRADE_MINES = 4,
    UPGRADE_AMMO = 5,
    UPGRADE_WEAPON_FIRST = 6,
    UPGRADE_LAST_APPLIED = 8,
};

// The weapons kinds 6 to 8 give, and the health display's look of kinds 0 to 2.
constexpr const char* kUpgradeWeapons[] = {"ExecutorPlasmaGun", "AlienLightningGun", "RailGun"};
// Indexed by the kind itself, so the order has to follow kinds 0 to 2: kind 2 shows
// "UpgradePlasma".
constexpr const char* kExtraHealthLooks[] = {"UpgradeVanguard", "UpgradeCrypton", "UpgradePlasma"};

// Parameters of the tracking events.
constexpr int32_t kTrackCurrencyCredits = 28572;
constexpr int32_t kTrackModeSinglePlayer = 31428;
constexpr int32_t kTrackModeLocal = 28349;
constexpr int32_t kTrackModeTournament = 28350;
constexpr int32_t kTrackItemAmmo = 28701;

// The mask gives 0 to 255, never a negative number, so a kind of 0x103 is treated as 3.
int32_t LowKind(const CContainerUpgrade& record) {
    return record.kind & 0xFF;
}

// The item and category the purchase event names for a record's tracking item.
std::pair<int32_t, int32_t> PurchaseItem(int32_t trackingItem) {
    // Each range maps its items one after the other: 93 gives item 28698 in category 28704, and
    // 100 gives 28707 in 28298. Anything outside the ranges is reported as zeros.
    if (trackingItem >= 91 && trackingItem <= 96) {
        return {28696 + trackingItem - 91, 28704};
    }
    if (trackingItem >= 97 && trackingItem <= 98) {
        return {28702 + trackingItem - 97, 28705};
    }
    if (trackingItem >= 99 && trackingItem <= 101) {
        return {28706 + trackingItem - 99, 28298};
    }
    return {0, 0};
}

// Null without a level. The two helpers below pass that on, so their callers need a single null
// test.
PlayerComponent* LocalPlayerComponent() {
    const CLevel* level = GetLevel();
    return level != nullptr ? level->GetPlayerComponent() : nullptr;
}

CSpecialPowersComponent* PlayerPowers() {
    const PlayerComponent* player = LocalPlayerComponent();
    return player != nullptr ? player->GetSpecialPowers() : nullptr;
}

CWeaponManager* PlayerWeapons() {
    const PlayerComponent* player = LocalPlayerComponent();
    return player != nullptr ? player->GetWeaponManager() : nullptr;
}

// The throwable a grenades or mines record fills: the item slot of that type, -1 when none.
int ThrowableSlot(const CSpecialPowersComponent& powers, int32_t kind) {
    // Any kind other than grenades is taken for mines, so callers test the kind first. The power
    // is looked up before the slot, so a player without that power gets -1.
    const int32_t type =
        kind == UPGRADE_GRENADES ? CSpecialPowersComponent::kItemGrenade : CSpecialPowersComponent::kItemMine;
    return powers.FindPower(type, false) >= 0 ? powers.FindItemSlot(type) : -1;
}

// A record's value as a number of items: truncated, within the int range (a NaN gives none).
int32_t TruncatedCount(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    // Converting an out-of-range value to int is undefined, hence the clamp. It is done in double
    // because a float cannot hold INT_MAX exactly and would round it up past the limit. 2.9 gives
    // 2.
    return static_cast<int32_t>(std::clamp(std::trunc(static_cast<double>(value)), double{INT_MIN}, double{INT_MAX}));
}

int32_t UseTrackingMode() {
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        return kTrackModeSinglePlayer;
    }
    if (session->IsLocalConnection()) {
        return kTrackModeLocal;
    }
    const COnlineHub* hub = COnlineHub::Get();
    // An online session counts as a tournament only with a positive tournament id; otherwise it is
    // reported with the same mode as a local one.
    return hub != nullptr && hub->GetTournamentId() > 0 ? kTrackModeTournament : kTrackModeLocal;
}

void TrackUpgradeEvent(int32_t event, std::initializer_list<int32_t> values) {
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        tracker->AddEvent(event, 0, values);
    }
}

float UpgradeFactorOf(const std::vector<float>& factors) {
    const int32_t difficulty = PlayerDifficulty();
    // A difficulty the list does not cover gets the neutral factor 1, as does an empty list. With
    // factors 0.5, 1 and 1.5, difficulty 2 gives 1.5 and difficulty 3 gives 1.
    if (difficulty < 0 || static_cast<size_t>(difficulty) >= factors.size()) {
        return 1.0f;
    }
    return factors[static_cast<size_t>(difficulty)];
}

// Keeps the order of the entries, because the difficulty is the index into the result.
template <class List> std::vector<float> DifficultyFactorList(const List& list) {
    std::vector<float> factors;
    for (const auto& entry : list) {
        factors.push_back(entry.factor);
    }
    return factors;
}

// Takes 64 bits so that callers can add two 32-bit amounts without overflow before the result is
// cut to 0 to INT_MAX.
int32_t SaturateCredits(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, INT_MAX));
}

} // namespace

CWeaponUpgrades::CWeaponUpgrades() {
    s_instance = this;
    // Goes through SetCredits so that the field holds the encoded form GetCredits expects.
    SetCredits(0);
}

CWeaponUpgrades::~CWeaponUpgrades() {
    // A newer instance may have taken the pointer over; destroying an older one then leaves it
    // alone.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

// --- Level -----------------------------------------------------------------------------------------------

void CWeaponUpgrades::BindLevel() {
    // Each lookup may come back empty. Without records the store has nothing to sell, and without
    // difficulty levels the factors fall back to 1.
    const CLevel* level = GetLevel();
    const CGameObjectManager* library = level != nullptr ? level->GetObjectLibrary() : nullptr;
    const auto* records =
        library != nullptr
            ? ComponentDataCast<CComponentUpgradesManager>(library->GetComponentData(kRecordsTemplateId, kRecordsTypeId))
            : nullptr;
    const CComponentDifficultyLevels* difficulty = level != nullptr ? level->GetDifficultyLevels() : nullptr;
    BindRecords(records, difficulty != nullptr ? DifficultyFactorList(difficulty->upgradePriceFactors) : std::vector<float>{},
                difficulty != nullptr ? DifficultyFactorList(difficulty->creditFactors) : std::vector<float>{});
    // Emptied first because AddLevelObject skips ids already listed: an entry of the last level
    // with the same id would keep its old handle.
    m_levelObjects.clear();
    CollectLevelObjects();
    // Pick-ups collected on an earlier visit stay collected.
    RestoreLevelFlags();
}

void CWeaponUpgrades::BindRecords(const CComponentUpgradesManager* records, std::vector<float> priceFactors,
                                  std::vector<float> creditFactors) {
    // A copy, so setting bought flags later does not change the library's data.
    std::vector<CContainerUpgrade> fresh = records != nullptr ? records->upgrades : std::vector<CContainerUpgrade>{};
    // What was bought stays bought from level to level while the library sells the same list.
    if (!m_pendingBought.empty() && fresh.size() == m_pendingBought.size()) {
        // Pending flags go before those of the current records. Flags are matched by position and
        // only the length is compared, so a list of another length starts with the flags the
        // library gives it.
        for (size_t i = 0; i < fresh.size(); ++i) {
            fresh[i].bought = m_pendingBought[i] != 0;
        }
    } else if (fresh.size() == m_records.size()) {
        for (size_t i = 0; i < fresh.size(); ++i) {
            fresh[i].bought = m_records[i].bought;
        }
    }
    // Dropped whether they fitted or not, so they count for a single binding.
    m_pendingBought.clear();
    m_records = std::move(fresh);
    m_priceFactors = std::move(priceFactors);
    m_creditFactors = std::move(creditFactors);
}

void CWeaponUpgrades::CollectLevelObjects() {
    const CZoneManager* zones = CZoneManager::Get();
    if (zones == nullptr) {
        return;
    }
    std::vector<CGameObject*> pickups;
    zones->CollectObjectsOfTemplate(kPickupTemplateId, pickups);
    for (CGameObject* object : pickups) {
        AddLevelObject(*object);
    }
}

void CWeaponUpgrades::AddLevelObject(CGameObject& object) {
    // An object id is listed once; adding the same object again changes nothing, not even its
    // flags.
    for (const LevelObject& listed : m_levelObjects) {
        if (listed.objectId == object.GetId()) {
            return;
        }
    }
    const auto* pickup = dynamic_cast<const CUpgradeObjectComponent*>(object.GetComponent(kPickupTypeId));
    // An object without the pick-up component is still listed, with the flags for all
    // difficulties.
    m_levelObjects.push_back({object.GetId(), object.GetHandle(),
                              pickup != nullptr ? pickup->GetFlags() : CUpgradeObjectComponent::kAllDifficulties});
}

void CWeaponUpgrades::NoteLevelObjectFlags(int32_t objectId, uint8_t flags) {
    // Changes the flags kept in this list, not the object. An id that is not listed is ignored.
    for (LevelObject& listed : m_levelObjects) {
        if (listed.objectId == objectId) {
            listed.flags = flags;
        }
    }
}

void CWeaponUpgrades::UnbindLevel() {
    // Records, factors and credits stay, since the next BindRecords reads the bought flags from
    // the old records.
    m_levelObjects.clear();
}

void CWeaponUpgrades::OnLevelRestart() {
    if (m_keepOverRestart) {
        return;
    }
    // The objects are collected again before the load. The earned sum is cleared after it, so it
    // is 0 whatever the load does.
    m_levelObjects.clear();
    CollectLevelObjects();
    LoadFile(0);
    m_earned = 0;
}

// --- Store -----------------------------------------------------------------------------------------------

const CContainerUpgrade* CWeaponUpgrades::Record(int index) const {
    // The range check the item getters rely on: a bad index gives null, which they turn into a
    // neutral result. The pointer is good until BindRecords replaces the list.
    return index >= 0 && static_cast<size_t>(index) < m_records.size() ? &m_records[static_cast<size_t>(index)]
                                                                       : nullptr;
}

int CWeaponUpgrades::FindItem(int32_t kind) const {
    for (size_t i = 0; i < m_records.size(); ++i) {
        // Compares the whole kind, not its low byte, so a record of kind 0x103 is not found by
        // asking for 3. The first match wins.
        if (m_records[i].kind == kind) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

float CWeaponUpgrades::GetItemValue(int index) const {
    const CContainerUpgrade* record = Record(index);
    return record != nullptr ? record->value : 0.0f;
}

int32_t CWeaponUpgrades::GetItemIcon(int index) const {
    const CContainerUpgrade* record = Record(index);
    return record != nullptr ? record->icon : 0;
}

bool CWeaponUpgrades::IsItemFlagSet(int index) const {
    const CContainerUpgrade* record = Record(index);
    return record != nullptr && record->bought;
}

bool CWeaponUpgrades::IsItemHidden(int index) const {
    const CContainerUpgrade* record = Record(index);
    // An unknown index counts as hidden, so a store screen that asks does not show it.
    return record == nullptr || record->hidden;
}

std::string CWeaponUpgrades::GetItemName(int index) const {
    const CContainerUpgrade* record = Record(index);
    return record != nullptr ? std::string(record->name.c_str()) : std::string();
}

std::string CWeaponUpgrades::GetItemDescription(int index) const {
    const CContainerUpgrade* record = Record(index);
    return record != nullptr ? std::string(record->description.c_str()) : std::string();
}

float CWeaponUpgrades::PriceFactor() const {
    return UpgradeFactorOf(m_priceFactors);
}

float CWeaponUpgrades::GetCreditFactor() const {
    return UpgradeFactorOf(m_creditFactors);
}

int32_t CWeaponUpgrades::GetItemPrice(int index) const {
    const CContainerUpgrade* record = Record(index);
    if (record == nullptr) {
        return 0;
    }
    // The fraction is dropped: a price of 99 at factor 1.5 is 148.5 and costs 148. A missing
    // record costs 0, which CanBuy refuses.
    const double price = std::trunc(static_cast<double>(record->price) * PriceFactor());
    // A factor out of all proportion gives a price nobody can pay rather than an undefined conversion.
    return std::isfinite(price) ? static_cast<int32_t>(std::clamp(price, double{INT_MIN}, double{INT_MAX})) : INT_MAX;
}

bool CWeaponUpgrades::CanBuy(int index) const {
    const CContainerUpgrade* record = Record(index);
    if (record == nullptr) {
        return false;
    }
    const int32_t kind = LowKind(*record);
    if (kind >= UPGRADE_HEALTH_FIRST && kind <= UPGRADE_HEALTH_LAST) {
        const CLevel* level = GetLevel();
        const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
        // Health above the maximum means extra health is still in effect, so no more is sold until
        // it is used up. Without a player this test passes.
        if (player != nullptr && player->GetHealth() > player->GetMaxHealth()) {
            return false;
        }
    }
    // Grenades, mines and the ammunition refill are tested against the player's special powers and weapon
    // ammunition; without those the condition passes.
    if (kind == UPGRADE_GRENADES || kind == UPGRADE_MINES) {
        const CSpecialPowersComponent* powers = PlayerPowers();
        const int slot = powers != nullptr ? ThrowableSlot(*powers, kind) : -1;
        // The whole pack has to fit. With 3 carried and a value of 2.9, counted as 2, a maximum of
        // 5 allows it and a maximum of 4 does not.
        if (slot >= 0 && powers->GetItemCount(slot) + std::trunc(static_cast<double>(record->value)) >
                             powers->GetItemMaxCount(slot)) {
            return false;
        }
    } else if (kind == UPGRADE_AMMO) {
        const CWeaponManager* weapons = PlayerWeapons();
        if (weapons != nullptr && !weapons->NeedsAmmo()) {
            return false;
        }
    }
    // Consumables lose this flag when they are given and can be bought again; a weapon keeps it
    // and is sold once.
    if (record->bought) {
        return false;
    }
    const int32_t price = GetItemPrice(index);
    // A price below 1 makes an item unavailable rather than free.
    return price >= 1 && GetCredits() >= price;
}

bool CWeaponUpgrades::Buy(int index) {
    if (!CanBuy(index)) {
        return false;
    }
    CContainerUpgrade& record = m_records[static_cast<size_t>(index)];
    const int32_t price = GetItemPrice(index);
    const auto [item, category] = PurchaseItem(record.trackingItem);
    TrackUpgradeEvent(kEventPurchase, {item, category, kTrackCurrencyCredits, price});
    // CanBuy has made sure the balance covers the price, so this does not go below zero.
    StoreCredits(static_cast<int64_t>(GetCredits()) - price);
    // Has to come before ApplyItem, which passes over records that are not bought.
    record.bought = true;
    ApplyItem(index);
    return true;
}

void CWeaponUpgrades::ApplyItem(int index) {
    if (Record(index) == nullptr) {
        return;
    }
    CContainerUpgrade& record = m_records[static_cast<size_t>(index)];
    const int32_t kind = LowKind(record);
    // Records that are not bought are passed over here, which lets ApplyAll call this for the
    // whole list. Kinds above 8 have no effect and keep their flag.
    if (!record.bought || kind > UPGRADE_LAST_APPLIED) {
        return;
    }
    if (kind <= UPGRADE_AMMO) {
        const CLevel* level = GetLevel();
        CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
        if (player == nullptr) {
            // Nothing to give it to: it stays bought for the next level start that has a player.
            return;
        }
        // Grenades and mines send no use event.
        if (kind <= UPGRADE_HEALTH_LAST || kind == UPGRADE_AMMO) {
            TrackUpgradeEvent(kEventUse, {kind == UPGRADE_AMMO ? kTrackItemAmmo : 28696 + kind, UseTrackingMode()});
        }
        if (kind <= UPGRADE_HEALTH_LAST) {
            const float maxHealth = player->GetMaxHealth();
            // Counted from the maximum, not from the current health, so it also heals: a maximum
            // of 100 and a value of 50 give 150, however hurt the player was.
            player->SetHealth(maxHealth + maxHealth * record.value / 100.0f);
            if (CLevel* level = GetLevel()) {
                level->GetUpgradeHud().SetExtraHealthLook(kExtraHealthLooks[kind], record.value);
            }
        } else if (kind == UPGRADE_AMMO) {
            if (CWeaponManager* weapons = PlayerWeapons()) {
                weapons->RefillAmmo();
            }
        } else if (CSpecialPowersComponent* powers = PlayerPowers()) {
            // Grenades and mines; a player without special powers gets nothing.
            const int slot = ThrowableSlot(*powers, kind);
            if (slot >= 0) {
                powers->AddItems(slot, TruncatedCount(record.value));
            }
        }
        // The consumable is used up. Were the flag left set, ApplyAll would give it again and
        // CanBuy would refuse the next purchase.
        record.bought = false;
        return;
    }
    // Kinds 6 to 8 make a weapon available by its name; their bought flag stays, so that every level start
    // gives the weapon again.
    if (CWeaponManager* weapons = PlayerWeapons()) {
        // This index is the weapon's place in the inventory, not the record's. Kind 7 gives table
        // entry 1, "AlienLightningGun"; a name the inventory does not know gives nothing.
        const int index = weapons->FindWeaponByName(kUpgradeWeapons[kind - UPGRADE_WEAPON_FIRST]);
        if (index >= 0) {
            weapons->SetWeaponAvailable(index, true);
        }
    }
}

void CWeaponUpgrades::ApplyAll() {
    // Gives weapons bought earlier once more, and consumables whose flag is still set because no
    // player was there when they were bought.
    for (int i = 0; i < GetItemCount(); ++i) {
        ApplyItem(i);
    }
}

// --- Credits ---------------------------------------------------------------------------------------------

int32_t CWeaponUpgrades::GetCredits() const {
    // Decodes with the key SetCredits encodes with; the two have to stay a pair, and the raw field
    // is not a usable number.
    return UnprotectValue(m_protectedBalance, kMemoryKey);
}

void CWeaponUpgrades::SetCredits(int32_t credits) {
    m_protectedBalance = ProtectValue(credits, kMemoryKey);
}

void CWeaponUpgrades::StoreCredits(int64_t credits) {
    // Out-of-range sums are cut to the limits rather than wrapping round.
    SetCredits(SaturateCredits(credits));
}

void CWeaponUpgrades::AddCredits(int32_t amount) {
    // Only the display depends on an active interface; the credits are booked in either case. The
    // amount shown is the one passed in, even if the balance is already at its limit.
    if (CLevel* level = GetLevel(); level != nullptr && level->HasActiveInterface()) {
        level->GetUpgradeHud().ShowCreditsGain(amount, CLevelUpgradeHud::kCreditsGainMs);
        if (ILevelUi* ui = level->GetUi()) {
            ui->ShowCreditsNotice(amount);
        }
    }
    StoreCredits(static_cast<int64_t>(GetCredits()) + amount);
    // Counted apart from the balance, so spending does not lower it; a level restart sets it back
    // to 0.
    m_earned = SaturateCredits(static_cast<int64_t>(m_earned) + amount);
}
