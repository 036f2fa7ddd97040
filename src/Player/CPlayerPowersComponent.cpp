// The special powers' data, slots, queries, selection and save record.
#include "Player/CPlayerPowersComponent.h"

#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentPowerManager.h"
#include "Player/CWeaponManager.h"
#include "Player/IPlayerHost.h"
#include "Player/PlayerComponent.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <string_view>

namespace {

// Pairs a script name with a type value, not with a slot or a data entry; FindPowerByName makes
// the second step from type to entry.
struct SPowerName {
    std::string_view name;
    int32_t type;
};

// The names scripts use for items and powers.
constexpr std::array<SPowerName, 2> kItemNames{{{"grenade", CSpecialPowersComponent::kItemGrenade},
                                                {"mine", CSpecialPowersComponent::kItemMine}}};
constexpr std::array<SPowerName, 8> kPowerNames{{{"paralyze", CSpecialPowersComponent::kPowerParalyze},
                                                 {"slow", CSpecialPowersComponent::kPowerSlow},
                                                 {"melee", CSpecialPowersComponent::kPowerMelee},
                                                 {"superjump", CSpecialPowersComponent::kPowerSuperJump},
                                                 {"invisibility", CSpecialPowersComponent::kPowerInvisibility},
                                                 {"repel", CSpecialPowersComponent::kPowerRepel},
                                                 {"jetpack", CSpecialPowersComponent::kPowerJetpack},
                                                 {"lift", CSpecialPowersComponent::kPowerLift}}};

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal gets no end for b and would read past a
    // shorter one. The casts are needed because std::tolower is undefined for negative char
    // values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Null without a level or its interface, so callers test the result before each use.
ILevelUi* PowersUi() {
    const CLevel* level = GetLevel();
    return level != nullptr ? level->GetUi() : nullptr;
}

} // namespace

CSpecialPowersComponent::CSpecialPowersComponent(CGameObject* owner, int32_t templateId)
    : IComponent(owner), m_templateId(templateId) {
    // A template id of -1 asks for the default, which depends on whether this is a multiplayer
    // game.
    if (m_templateId == -1) {
        m_templateId = GameMpManager::IsMultiplayerGame() ? kMultiplayerTemplate : kSinglePlayerTemplate;
    }
    CLevel* level = GetLevel();
    const CGameObjectManager* library = nullptr;
    if (level != nullptr) {
        // The level's object manager is preferred, and the object library serves when there is
        // none. If neither exists m_data stays null, and Init leaves the slot lists empty.
        library = level->GetObjectManager() != nullptr ? level->GetObjectManager() : level->GetObjectLibrary();
    }
    if (library != nullptr) {
        m_data = ComponentDataCast<CComponentPowerManager>(library->GetComponentData(m_templateId, kTypeId));
    }
    if (m_data == nullptr || level == nullptr) {
        return;
    }
    // Registers a pool reference for each template the items and powers name. An id of -1 means
    // that the record has no object.
    for (const CContainerPowers& item : m_data->items) {
        if (item.templateId != -1) {
            level->AddObjectPoolRef(item.templateId);
        }
    }
    for (const CContainerPowers_& power : m_data->powers) {
        if (power.templateId != -1) {
            level->AddObjectPoolRef(power.templateId);
        }
    }
}

CSpecialPowersComponent::~CSpecialPowersComponent() {
    UnloadItemSprites();
}

// Rebuilds the slots from the data and drops all earlier progress. It has to run before LoadState,
// which fills existing slots and doesn't create any.
void CSpecialPowersComponent::Init() {
    m_playerComponent = m_owner != nullptr ? dynamic_cast<PlayerComponent*>(m_owner->GetComponent(COMPONENT_PLAYER))
                                           : nullptr;
    m_itemTypes.clear();
    m_itemCountFactors.clear();
    m_itemCounts.clear();
    m_powers.clear();
    m_cooldowns.clear();
    m_selectedPower = 0;
    m_selectedItem = 0;
    m_heldNode = nullptr;
    m_meleeCostPending = true;
    if (m_data == nullptr) {
        return;
    }
    const bool session = GameMpManager::IsMultiplayerGame();
    // Multiplayer games and the free reload setting start with full reserves; otherwise the slots
    // start at 0.
    const bool full = session || PlayerFreeReload();
    // A slot without an item record (the data holds too few) has no type and stays empty.
    const size_t slots = static_cast<size_t>(std::max(0, m_data->itemSlotCount));
    for (size_t i = 0; i < slots; ++i) {
        const int32_t type = i < m_data->items.size() ? m_data->items[i].type : -1;
        m_itemTypes.push_back(type);
        m_itemCountFactors.push_back(1.0f);
        m_itemCounts.push_back(0);
        // The slot's type, factor and count are pushed before this point because GetItemMaxCount
        // looks the slot up in those lists.
        if (full) {
            m_itemCounts.back() = GetItemMaxCount(static_cast<int>(i));
        }
    }
    LoadItemSprites();
    const size_t powerSlots = static_cast<size_t>(std::max(0, m_data->powerSlotCount));
    m_powers.resize(powerSlots);
    m_cooldowns.assign(powerSlots, 0);
    // Bounded by both sizes: slots beyond the data's records keep their default values, and
    // records beyond the slot count are ignored.
    for (size_t i = 0; i < powerSlots && i < m_data->powers.size(); ++i) {
        m_powers[i].type = m_data->powers[i].type;
        m_powers[i].unlocked = m_data->powers[i].unlockedAtStart;
        // If several records carry the flag, the last one wins; with none, slot 0 stays selected.
        if (m_data->powers[i].selectedAtStart) {
            m_selectedPower = static_cast<int>(i);
        }
    }
    if (session) {
        GameMpManager* game = GameMpManager::GetMultiplayerGame();
        // In these two modes the first item slot is emptied and the loadout is not applied, so the
        // unlocks from the data stand.
        if (game->GetGameMode() == 5 || game->GetGameMode() == 6) {
            if (!m_itemCounts.empty()) {
                m_itemCounts[0] = 0;
            }
        } else {
            ApplyLoadout(*game);
        }
        // The melee power is the one a session player holds.
        const int melee = FindPower(kPowerMelee, true);
        if (melee >= 0) {
            m_selectedPower = melee;
        }
    }
    if (IsPowerUnlocked(m_selectedPower)) {
        if (ILevelUi* ui = PowersUi()) {
            ui->ShowSelectedPower(m_selectedPower);
        }
    }
}

void CSpecialPowersComponent::ApplyLoadout(GameMpManager& session) {
    const MpPlayer* local = session.GetMyMpPlayer();
    // Falls back to the owner while the local player has no game object yet. Without a loadout
    // component the values Init set from the data remain.
    const CGameObject* object = local != nullptr && local->gameObject != nullptr ? local->gameObject : m_owner;
    const auto* loadout =
        object != nullptr ? dynamic_cast<const CMPLoadoutComponent*>(object->GetComponent(CMPLoadoutComponent::kTypeId))
                          : nullptr;
    if (loadout == nullptr) {
        return;
    }
    // Gives -1 when no slot holds the loadout's item type.
    m_selectedItem = FindItemSlot(loadout->GetItemType());
    for (SpecialPowerInfo& power : m_powers) {
        // Sets the flag both ways, so a power unlocked in the data is locked again if the loadout
        // lacks it.
        power.unlocked = loadout->HasPowerType(power.type);
    }
}

void CSpecialPowersComponent::Update(int elapsedMs) {
    bool refresh = false;
    for (int32_t& cooldown : m_cooldowns) {
        if (cooldown > 0) {
            cooldown -= elapsedMs;
            // True just in the frame where a cooldown runs out, since the test above skips it
            // afterwards. The value may end below 0: 10 minus a 16 ms frame leaves -6, which still
            // counts as ready. Several ending together cause one refresh.
            refresh = refresh || cooldown < 1;
        }
    }
    if (refresh) {
        RefreshPowers();
    }
}

// An entry is an index into the data's records, while a slot is an index into this component's own
// lists. The two are not interchangeable for items, which are matched by type.
const CContainerPowers* CSpecialPowersComponent::ItemEntry(int entry) const {
    return m_data != nullptr && entry >= 0 && static_cast<size_t>(entry) < m_data->items.size()
               ? &m_data->items[static_cast<size_t>(entry)]
               : nullptr;
}

const CContainerPowers_* CSpecialPowersComponent::PowerEntry(int entry) const {
    return m_data != nullptr && entry >= 0 && static_cast<size_t>(entry) < m_data->powers.size()
               ? &m_data->powers[static_cast<size_t>(entry)]
               : nullptr;
}

// Returns the index of the first record with this type, or -1. The flag picks the table to search,
// powers or items, and the other one is not consulted.
int CSpecialPowersComponent::FindPower(int32_t type, bool powers) const {
    if (m_data == nullptr) {
        return -1;
    }
    if (powers) {
        for (size_t i = 0; i < m_data->powers.size(); ++i) {
            if (m_data->powers[i].type == type) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    for (size_t i = 0; i < m_data->items.size(); ++i) {
        if (m_data->items[i].type == type) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Goes from name to type to data entry. The result is -1 for a null or unknown name, and also for
// a known name whose type the data doesn't hold.
int CSpecialPowersComponent::FindPowerByName(const char* name, bool powers) const {
    if (name == nullptr) {
        return -1;
    }
    const std::string_view wanted(name);
    if (powers) {
        for (const SPowerName& entry : kPowerNames) {
            if (SameNameIgnoringCase(entry.name, wanted)) {
                return FindPower(entry.type, true);
            }
        }
        return -1;
    }
    for (const SPowerName& entry : kItemNames) {
        if (SameNameIgnoringCase(entry.name, wanted)) {
            return FindPower(entry.type, false);
        }
    }
    return -1;
}

// Unlike FindPower, this searches the player's slots and returns a slot. Init gives slots without
// a record the type -1, so asking for -1 finds the first of those.
int CSpecialPowersComponent::FindItemSlot(int32_t type) const {
    const auto found = std::find(m_itemTypes.begin(), m_itemTypes.end(), type);
    return found != m_itemTypes.end() ? static_cast<int>(found - m_itemTypes.begin()) : -1;
}

int CSpecialPowersComponent::GetItemEntryCount() const {
    return m_data != nullptr ? static_cast<int>(m_data->items.size()) : 0;
}

int CSpecialPowersComponent::GetPowerEntryCount() const {
    return m_data != nullptr ? static_cast<int>(m_data->powers.size()) : 0;
}

int32_t CSpecialPowersComponent::GetItemCount(int slot) const {
    return IsSlot(slot) ? m_itemCounts[static_cast<size_t>(slot)] : 0;
}

int32_t CSpecialPowersComponent::GetItemMaxCount(int slot) const {
    if (!IsSlot(slot)) {
        return 0;
    }
    // Goes from the slot to its type and from there to the data record. An empty slot finds no
    // matching item and gets a maximum of 0.
    const CContainerPowers* entry = ItemEntry(FindPower(m_itemTypes[static_cast<size_t>(slot)], false));
    if (entry == nullptr) {
        return 0;
    }
    // An unlimited reserve stays unlimited whatever the factor.
    if (entry->maxCount == -1) {
        return -1;
    }
    // Computed in double and clamped, since converting an out-of-range value to an integer is
    // undefined. The fraction is cut off: 5 with a factor of 1.5 gives 7.
    const double max = static_cast<double>(entry->maxCount) * m_itemCountFactors[static_cast<size_t>(slot)];
    return static_cast<int32_t>(std::clamp(max, double{INT_MIN}, double{INT_MAX}));
}

// Changes the maximum but not the count. A count now above the maximum stays, and AddItems adds
// nothing until it has dropped below.
void CSpecialPowersComponent::SetItemCountFactor(int slot, float factor) {
    if (IsSlot(slot)) {
        m_itemCountFactors[static_cast<size_t>(slot)] = factor;
    }
}

// Returns how many items were really added, which may be fewer than asked. With 3 held, a maximum
// of 5 and n of 4, the count becomes 5 and the result is 2.
int32_t CSpecialPowersComponent::AddItems(int slot, int32_t n) {
    if (!IsSlot(slot)) {
        return 0;
    }
    const int32_t max = GetItemMaxCount(slot);
    int32_t& count = m_itemCounts[static_cast<size_t>(slot)];
    // The sum is made in 64 bits so that it can't overflow, and a negative n counts as 0, so this
    // method can't take items away.
    const int64_t wanted = static_cast<int64_t>(count) + std::max(0, n);
    if (max == -1) {
        const int32_t before = count;
        count = static_cast<int32_t>(std::min<int64_t>(INT_MAX, wanted));
        return count - before;
    }
    // A count above the maximum is left as it is, not cut down.
    if (count >= max) {
        return 0;
    }
    const int32_t before = count;
    count = static_cast<int32_t>(std::min<int64_t>(max, wanted));
    return count - before;
}

int32_t CSpecialPowersComponent::GetPowerType(int slot) const {
    return IsPowerSlot(slot) ? m_powers[static_cast<size_t>(slot)].type : -1;
}

bool CSpecialPowersComponent::IsPowerUnlocked(int slot) const {
    // With this setting on the answer is true for any slot number, even one out of range, so a
    // true result doesn't prove that the slot exists.
    if (AllPowersUnlocked()) {
        return true;
    }
    return IsPowerSlot(slot) && m_powers[static_cast<size_t>(slot)].unlocked;
}

bool CSpecialPowersComponent::IsPowerReady(int slot) const {
    // Update can leave a finished cooldown below 0, so readiness is tested as less than 1 and not
    // as equal to 0.
    return IsPowerUnlocked(slot) && GetCooldown(slot) < 1;
}

int32_t CSpecialPowersComponent::GetCooldown(int slot) const {
    return slot >= 0 && static_cast<size_t>(slot) < m_cooldowns.size() ? m_cooldowns[static_cast<size_t>(slot)] : 0;
}

// Takes a data entry, not a slot. When it returns false, the value behind out is left untouched,
// so the caller must have set it or must check the result.
bool CSpecialPowersComponent::GetPowerAmount(int entry, bool enabled, float* out) const {
    const CContainerPowers_* power = PowerEntry(entry);
    if (!enabled || power == nullptr || out == nullptr) {
        return false;
    }
    *out = power->floatValue;
    return true;
}

bool CSpecialPowersComponent::CanUse(bool power) const {
    const CWeaponManager* weapons = m_playerComponent != nullptr ? m_playerComponent->GetWeaponManager() : nullptr;
    // The valid item slot is required for powers as well: a ready power is refused while no item
    // slot is selected. Without a player component or weapon manager nothing can be used.
    if (weapons == nullptr || !weapons->IsCurrentWeaponIdle() || !IsSlot(m_selectedItem)) {
        return false;
    }
    return power ? IsPowerReady(m_selectedPower) : GetItemCount(m_selectedItem) > 0;
}

bool CSpecialPowersComponent::AllPowersUnlocked() const {
    return PlayerAllPowersUnlocked();
}

bool CSpecialPowersComponent::PowersAreFree() const {
    // The setting for free powers has no effect in a multiplayer game.
    return PlayerFreePowers() && !GameMpManager::IsMultiplayerGame();
}

// --- Selection -----------------------------------------------------------------------------------------------

void CSpecialPowersComponent::ShowSelection() const {
    if (ILevelUi* ui = PowersUi()) {
        ui->ShowSelectedItem(m_selectedItem);
        ui->ShowSelectedPower(m_selectedPower);
    }
}

void CSpecialPowersComponent::RefreshPowers() const {
    if (ILevelUi* ui = PowersUi()) {
        ui->RefreshPowers();
    }
}

void CSpecialPowersComponent::SelectItem(int slot) {
    m_selectedItem = slot;
    if (ILevelUi* ui = PowersUi()) {
        ui->ShowSelectedItem(slot);
    }
}

// Sets the selection without asking whether the power is unlocked; SelectPower is the variant that
// asks first and ignores a locked slot.
void CSpecialPowersComponent::SetSelectedPower(int slot) {
    m_selectedPower = slot;
    if (ILevelUi* ui = PowersUi()) {
        ui->ShowSelectedPower(slot);
    }
}

void CSpecialPowersComponent::SelectPower(int slot) {
    if (IsPowerUnlocked(slot)) {
        SetSelectedPower(slot);
    }
}

// Leaves the selection alone, even if the selected power is a locked one.
void CSpecialPowersComponent::UnlockPower(int slot) {
    if (!IsPowerSlot(slot)) {
        return;
    }
    m_powers[static_cast<size_t>(slot)].unlocked = true;
    RefreshPowers();
}

void CSpecialPowersComponent::LockPower(int slot) {
    if (!IsPowerSlot(slot)) {
        return;
    }
    // Cleared before the search below, which would otherwise be able to pick the same slot again.
    m_powers[static_cast<size_t>(slot)].unlocked = false;
    if (slot == m_selectedPower) {
        // Moves the selection to the first power still unlocked: locking slot 2 with slot 1
        // unlocked and slot 0 locked selects 1. If none is left, the selection stays on the locked
        // slot. The stored flags decide here, not the setting that unlocks all powers.
        for (size_t i = 0; i < m_powers.size(); ++i) {
            if (m_powers[i].unlocked) {
                m_selectedPower = static_cast<int>(i);
                break;
            }
        }
        if (ILevelUi* ui = PowersUi()) {
            ui->ShowSelectedPower(m_selectedPower);
        }
    }
    RefreshPowers();
}

// --- Save record ---------------------------------------------------------------------------------------------

void CSpecialPowersComponent::SaveState(CDataStream& stream) {
    // The order is the format LoadState reads back: item slot count, all counts, all factors, type
    // and flag for each power, then the two selections. The number of powers is not written, so
    // the reader relies on its own. Cooldowns are not saved.
    stream.WriteInt(static_cast<int>(m_itemCounts.size()));
    for (const int32_t count : m_itemCounts) {
        stream.WriteInt(count);
    }
    for (const float factor : m_itemCountFactors) {
        stream.WriteFloat(factor);
    }
    for (const SpecialPowerInfo& power : m_powers) {
        stream.WriteInt(power.type);
        stream.WriteBool(power.unlocked);
    }
    stream.WriteInt(m_selectedPower);
    stream.WriteInt(m_selectedItem);
}

void CSpecialPowersComponent::LoadState(CDataStream& stream) {
    // A record written with another number of item slots keeps its own layout: its counts are read (those
    // past our slots skipped), then the slots' factors, powers and selection; a short record stops at its
    // end without touching what it does not hold.
    const int stored = stream.ReadCount(4);
    for (int i = 0; i < stored; ++i) {
        const int32_t count = stream.ReadInt();
        // Tested after the read, so a value from beyond the end of the record is not stored. Slots
        // the record doesn't cover keep what they had.
        if (!stream.HasOverrun() && IsSlot(i)) {
            m_itemCounts[static_cast<size_t>(i)] = count;
        }
    }
    // Runs over the stored count again, not over our own slots, to stay in step with the layout:
    // with 3 stored and 2 slots here, the third factor is read and dropped so that the powers
    // start at the right place.
    for (int i = 0; i < stored; ++i) {
        const float factor = stream.ReadFloat();
        if (!stream.HasOverrun() && IsSlot(i)) {
            m_itemCountFactors[static_cast<size_t>(i)] = factor;
        }
    }
    for (SpecialPowerInfo& power : m_powers) {
        const int32_t type = stream.ReadInt();
        const bool unlocked = stream.ReadByte() != 0;
        // Both values are read before the test, so a power is taken over whole or not at all.
        // Powers restored before the end of the record keep their loaded values.
        if (stream.HasOverrun()) {
            return;
        }
        power.type = type;
        power.unlocked = unlocked;
    }
    const int32_t selectedPower = stream.ReadInt();
    const int32_t selectedItem = stream.ReadInt();
    // The selections are taken over as a pair, and the interface is told only when the record was
    // complete up to here.
    if (stream.HasOverrun()) {
        return;
    }
    m_selectedPower = selectedPower;
    m_selectedItem = selectedItem;
    ShowSelection();
}
