// The progression tables start-up hands over, and the levels and ranks they answer.

#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/MpArmoryTables.h"
#include "Objects/Records/CComponentMPChatInfo.h"
#include "Objects/Records/CComponentMPLevelXPTable.h"
#include "Objects/Records/CComponentMPLoadout.h"
#include "Objects/Records/CComponentMPRadarDefines.h"
#include "Objects/Records/CComponentMPRankLevel.h"
#include "Objects/Records/CComponentMPSoundFiles.h"
#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTableKillSignatures.h"
#include "Objects/Records/CComponentMPUnlockTableKillchains.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTablePresets.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "Objects/Records/CComponentPowerManager.h"
#include "Objects/Records/CComponentWeaponManager.h"
#include "Progress/IProgressHost.h"

#include <type_traits>

namespace {

// Where the unlock tables live among the manager's slots.
constexpr int kPrimaryWeaponsSlot = 0;
constexpr int kSecondaryWeaponsSlot = 1;
constexpr int kPerksSlot = 4;
constexpr int kAddOnsSlot = 6;
constexpr int kItemsSlot = 10;

// The record when it is of the class, else none: a loader never keeps a record of another class.
template <class Record> const IComponentData* OnlyOf(const IComponentData* data) {
    return ComponentDataCast<Record>(data) != nullptr ? data : nullptr;
}

// Gathers the tables through a fetch of (slot, template, type): a slot of -1 names a record by template.
template <class Tables, class Fetch> Tables CollectTables(Fetch&& fetch) {
    // The field's own pointer type names the record class, and with it the type id to fetch and
    // the cast to make, so one lambda fills the const and the mutable set alike. A record of
    // another class leaves the field null.
    const auto as = [&fetch]<class Pointer>(Pointer& out, int slot, int32_t templateId) {
        using Record = std::remove_const_t<std::remove_pointer_t<Pointer>>;
        out = ComponentDataCast<Record>(fetch(slot, templateId, Record::kTypeId));
    };
    Tables tables;
    as(tables.primaryWeapons, kPrimaryWeaponsSlot, 0);
    as(tables.secondaryWeapons, kSecondaryWeaponsSlot, 0);
    as(tables.addOns, kAddOnsSlot, 0);
    as(tables.perks, kPerksSlot, 0);
    as(tables.items, kItemsSlot, 0);
    // These records have no slot. The fetch sees the -1 and looks them up by template and type id,
    // the same pair their loaders stored them under.
    as(tables.killchains, -1, GameMpManager::kKillchainsTemplate);
    as(tables.killSignatures, -1, GameMpManager::kKillSignaturesTemplate);
    as(tables.presets, -1, GameMpManager::kPresetsTemplate);
    as(tables.levels, -1, GameMpManager::kLevelXpTemplate);
    as(tables.ranks, -1, GameMpManager::kRankTemplate);
    return tables;
}

// The rank row of a level (row level - 1); null for level 0 and levels past the table.
const CContainerRank* RankOfLevel(const CComponentMPRankLevel* ranks, int32_t level) {
    // Level 0 needs its own test: it is not above the table's size, yet level - 1 would point
    // before the first row. With 50 ranks, level 1 gives row 0, level 50 row 49 and level 51 null.
    if (ranks == nullptr || level < 1 || static_cast<size_t>(level) > ranks->ranks.size()) {
        return nullptr;
    }
    return &ranks->ranks[static_cast<size_t>(level - 1)];
}

} // namespace

// --- Loaders -----------------------------------------------------------------------------------------------

void GameMpManager::LoadXpGainTable(const IComponentData* data) {
    SetExperienceGainData(OnlyOf<CComponentMPXPGain>(data));
}

// Slots come in groups that share one stored table: 5 is stored as 4, and 7, 8 and 9 as 6, so the
// last table loaded for a group replaces the earlier one. CollectTables reads just the group's
// first slot. Weapon slots 0 and 1 stay separate, and other slot numbers are ignored.
void GameMpManager::LoadUnlockTable(const IComponentData* data, int slot) {
    switch (slot) {
    case 0:
    case 1:
        SetTableData(slot, OnlyOf<CComponentMPUnlockTableWeapons>(data));
        break;
    case 4:
    case 5:
        SetTableData(kPerksSlot, OnlyOf<CComponentMPUnlockTablePerks>(data));
        break;
    case 6:
    case 7:
    case 8:
    case 9:
        SetTableData(kAddOnsSlot, OnlyOf<CComponentMPUnlockTableAddOns>(data));
        break;
    case 10:
        SetTableData(kItemsSlot, OnlyOf<CComponentMPUnlockTableItems>(data));
        break;
    default:
        break;
    }
}

void GameMpManager::LoadLevelXpTable(const IComponentData* data) {
    SetManagerData(kLevelXpTemplate, CComponentMPLevelXPTable::kTypeId, OnlyOf<CComponentMPLevelXPTable>(data));
    // The experience may have been read before this table came, when GetLevelForXp could answer
    // just 0. The level is worked out again here, after the table is stored, because the lookup
    // goes through the stored record.
    m_unlockLevel = GetLevelForXp(m_experience);
}

void GameMpManager::LoadRankTable(const IComponentData* data) {
    SetManagerData(kRankTemplate, CComponentMPRankLevel::kTypeId, OnlyOf<CComponentMPRankLevel>(data));
}

void GameMpManager::LoadLoadoutData(const IComponentData* data) {
    SetManagerData(kLoadoutTemplate, CComponentMPLoadout::kTypeId, OnlyOf<CComponentMPLoadout>(data));
}

void GameMpManager::LoadRadarDefines(const IComponentData* data) {
    SetManagerData(kRadarTemplate, CComponentMPRadarDefines::kTypeId, OnlyOf<CComponentMPRadarDefines>(data));
}

void GameMpManager::LoadSoundFiles(const IComponentData* data) {
    SetManagerData(kSoundFilesTemplate, CComponentMPSoundFiles::kTypeId, OnlyOf<CComponentMPSoundFiles>(data));
}

void GameMpManager::LoadWeaponManagerData(const IComponentData* data) {
    SetManagerData(kWeaponManagerTemplate, CComponentWeaponManager::kTypeId, OnlyOf<CComponentWeaponManager>(data));
}

void GameMpManager::LoadKillSignaturesTable(const IComponentData* data) {
    // CollectTables asks for this same template and type id. If the two ever differ, signatures
    // vanish from prices, purchases and the profile file without an error.
    SetManagerData(kKillSignaturesTemplate, CComponentMPUnlockTableKillSignatures::kTypeId,
                   OnlyOf<CComponentMPUnlockTableKillSignatures>(data));
}

void GameMpManager::LoadKillchainsTable(const IComponentData* data) {
    SetManagerData(kKillchainsTemplate, CComponentMPUnlockTableKillchains::kTypeId,
                   OnlyOf<CComponentMPUnlockTableKillchains>(data));
}

void GameMpManager::LoadPresetsTable(const IComponentData* data) {
    SetManagerData(kPresetsTemplate, CComponentMPUnlockTablePresets::kTypeId,
                   OnlyOf<CComponentMPUnlockTablePresets>(data));
}

void GameMpManager::LoadPowerManagerData(const IComponentData* data) {
    SetManagerData(kPowerManagerTemplate, CComponentPowerManager::kTypeId, OnlyOf<CComponentPowerManager>(data));
}

void GameMpManager::LoadChatInfo(const IComponentData* data) {
    SetManagerData(kChatTemplateId, CComponentMPChatInfo::kTypeId, OnlyOf<CComponentMPChatInfo>(data));
}

// Collects afresh on each call, so the result shows the tables as they are now; a set kept across
// a later loader call may hold pointers to replaced records. This form is for writing:
// ReadMpProfile and the price list change rows through it.
MpArmoryTables GameMpManager::GetArmoryTables() {
    return CollectTables<MpArmoryTables>([this](int slot, int32_t templateId, int32_t typeId) -> IComponentData* {
        return slot >= 0 ? MutableTableData(slot) : MutableManagerData(templateId, typeId);
    });
}

MpConstArmoryTables GameMpManager::GetArmoryTables() const {
    return CollectTables<MpConstArmoryTables>([this](int slot, int32_t templateId, int32_t typeId) {
        return slot >= 0 ? GetTableData(slot) : GetManagerData(templateId, typeId);
    });
}

// --- Levels and ranks ---------------------------------------------------------------------------------------

void GameMpManager::SetExperience(int32_t xp) {
    // Stores both values together, so m_unlockLevel follows m_experience. Before the level table
    // is there the level is 0, and LoadLevelXpTable makes up for it.
    m_experience = xp;
    m_unlockLevel = GetLevelForXp(xp);
}

int32_t GameMpManager::GetLevelForXp(int32_t xp) const {
    const CComponentMPLevelXPTable* levels = GetArmoryTables().levels;
    return levels != nullptr ? levels->GetLevel(xp) : 0;
}

int32_t GameMpManager::GetXpForNextLevel(int32_t xp) const {
    const CComponentMPLevelXPTable* levels = GetArmoryTables().levels;
    // The experience is first turned into its level, and the table is then asked for that level's
    // next threshold. 0 is the answer without a table.
    return levels != nullptr ? levels->GetNextLevelXP(levels->GetLevel(xp)) : 0;
}

int32_t GameMpManager::GetMaxXp() const {
    const CComponentMPLevelXPTable* levels = GetArmoryTables().levels;
    return levels != nullptr && !levels->levels.empty() ? levels->levels.back().threshold : 0;
}

void GameMpManager::GetLevelXpRange(int32_t level, int32_t& low, int32_t& high) const {
    // Both outputs are set first, so a caller gets 0 to 0 without a table.
    low = 0;
    high = 0;
    const CComponentMPLevelXPTable* levels = GetArmoryTables().levels;
    if (levels == nullptr || levels->levels.empty()) {
        return;
    }
    const auto count = static_cast<int32_t>(levels->levels.size());
    // Row level - 1 holds the level's own threshold and row level the next one. With thresholds 0,
    // 100, 250 and 500, level 2 gives 100 to 250, level 1 gives 0 to 100, and level 4, the last,
    // gives 500 to 500. A level past the table gives 0 to 500.
    if (level > 1 && level - 1 < count) {
        low = levels->levels[static_cast<size_t>(level - 1)].threshold;
    }
    high = level >= 0 && level < count ? levels->levels[static_cast<size_t>(level)].threshold
                                       : levels->levels.back().threshold;
}

int32_t GameMpManager::GetRankFrame(int32_t xp, int32_t evolveCount) const {
    const CComponentMPRankLevel* ranks = GetArmoryTables().ranks;
    if (ranks == nullptr || ranks->ranks.empty()) {
        return 0;
    }
    // evolveCount outranks the level: from 4 on the last rank's icon is shown whatever the
    // experience, and at 3 once the experience reaches the highest threshold. Below that the icon
    // follows the level. back() is valid because an empty table returned above.
    if (evolveCount >= 4 || (evolveCount == 3 && xp >= GetMaxXp())) {
        return ranks->ranks.back().iconOffset;
    }
    const CContainerRank* rank = RankOfLevel(ranks, GetLevelForXp(xp));
    return rank != nullptr ? rank->iconOffset : 0;
}

int32_t GameMpManager::GetRankNameStringId(int32_t xp) const {
    const CContainerRank* rank = RankOfLevel(GetArmoryTables().ranks, GetLevelForXp(xp));
    // -1 stands for no rank, which covers level 0, a level past the ranks and a missing table.
    return rank != nullptr ? ProgressStringByKey(rank->nameKey.c_str()) : -1;
}
