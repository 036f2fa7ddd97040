/*
 * Holds the campaign and multiplayer level lists, with each level's lock flags and the current
 * position in each list. Build turns the designer records into LevelInfo entries and then lays the
 * saved flags over them, matched by file name. The getters read through FindCampaign or
 * FindMultiplayer, which check the index, and fall back to a shared empty level. Unlocking changes
 * only the lists in memory; SaveProgress is what makes it last.
 */
#include "Progress/CLevelCatalogue.h"

#include "Data/CDataStream.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentGameLevels.h"
#include "Objects/Records/CComponentMPLevels.h"
#include "Progress/IProgressHost.h"
#include "Save/SaveFileContainer.h"
#include "Save/SaveFileKeeper.h"

#include <utility>

CLevelCatalogue* CLevelCatalogue::s_instance = nullptr;

namespace {

constexpr int kCatalogueSaveCapacity = 1024;
// A stored entry is at least its name's dictionary index and its flags word.
constexpr int kEntryBytes = 8;

// Getters return references to these two when an index is out of range, so they must outlive every
// caller; that is why they are not locals.
const LevelInfo kEmptyLevel;
const vantor::core::stringc kEmptyText;

struct SStoredEntry {
    vantor::core::stringc name;
    uint32_t flags = 0;
};

// ReadEntries must take the fields in this order: the count, then the name and flags of each
// level.
void WriteLevels(CDataStream& stream, const std::vector<LevelInfo>& levels) {
    stream.WriteCount(static_cast<int>(levels.size()));
    for (const LevelInfo& level : levels) {
        stream.WriteString(level.file);
        stream.WriteCount(static_cast<int>(level.flags));
    }
}

std::vector<SStoredEntry> ReadEntries(CDataStream& stream) {
    std::vector<SStoredEntry> entries(static_cast<std::size_t>(stream.ReadCount(kEntryBytes)));
    for (SStoredEntry& entry : entries) {
        stream.ReadString(&entry.name);
        entry.flags = static_cast<uint32_t>(stream.ReadInt());
    }
    return entries;
}

// Every level named by an entry takes its word; levels no entry names keep theirs.
void ApplyEntries(const std::vector<SStoredEntry>& entries, std::vector<LevelInfo>& levels) {
    // Matching by name instead of position lets levels be added or moved without giving progress
    // to the wrong one. When two entries share a name, the later one wins.
    for (const SStoredEntry& entry : entries) {
        for (LevelInfo& level : levels) {
            if (level.file == entry.name) {
                // The whole word is replaced, so a saved out-of-order flag also overrides the one
                // from the designer record.
                level.flags = entry.flags;
            }
        }
    }
}

// A name that no level has gives 0, the same index as a match on the first level.
int32_t FindByFile(const std::vector<LevelInfo>& levels, std::string_view fileName) {
    for (std::size_t index = 0; index < levels.size(); ++index) {
        if (levels[index].file == fileName) {
            return static_cast<int32_t>(index);
        }
    }
    return 0;
}

uint32_t FlagsOf(bool locked, bool outOfOrder) {
    return (locked ? LevelInfo::kLocked : 0u) | (outOfOrder ? LevelInfo::kOutOfOrder : 0u);
}

} // namespace

CLevelCatalogue::CLevelCatalogue() {
    s_instance = this;
}

CLevelCatalogue::~CLevelCatalogue() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

// --- Building --------------------------------------------------------------------------------------------

void CLevelCatalogue::Build(const IComponentData* gameLevels, const IComponentData* multiplayerLevels) {
    // The two lists are independent: a record that does not cast to its type adds nothing, and the
    // other is still built.
    if (const auto* campaign = ComponentDataCast<CComponentGameLevels>(gameLevels)) {
        BuildCampaign(*campaign);
    }
    if (const auto* multiplayer = ComponentDataCast<CComponentMPLevels>(multiplayerLevels)) {
        BuildMultiplayer(*multiplayer);
    }
    // This must come last, because saved flags can only land on levels that are already in the
    // lists.
    LoadProgress();
}

void CLevelCatalogue::BuildCampaign(const CComponentGameLevels& record) {
    // Levels are added behind those already present, so a caller that wants a fresh list clears it
    // first, as RebuildCampaign does.
    m_campaign.reserve(m_campaign.size() + record.levels.size());
    for (const CContainerLevel& element : record.levels) {
        // Unlisted elements take no index. With elements 0, 1 and 2 and only 1 unlisted, element 2
        // becomes catalogue level 1, so indices of the record and of the catalogue must not be
        // mixed.
        if (!element.listed) {
            continue;
        }
        LevelInfo& level = m_campaign.emplace_back();
        // An index outside the level-file names leaves the level without a file.
        if (const IProgressHost* host = GetProgressHost()) {
            if (const vantor::core::stringc* file = host->GetLevelFileName(element.levelFileIndex)) {
                level.file = *file + ".lvc";
            }
        }
        level.sprite = element.spriteName + ".bsprite";
        level.loadingName = element.loadingName;
        level.nameId = ProgressStringByKey(element.nameKey.c_str());
        level.climateId = ProgressStringByKey(element.climateKey.c_str());
        for (int frame = 0; frame < 3; ++frame) {
            level.imageFrames[frame] = element.imageFrames[static_cast<std::size_t>(frame)];
        }
        level.allianceId = ProgressStringByKey(element.allianceKey.c_str());
        level.locationId = ProgressStringByKey(element.locationKey.c_str());
        // flag0 supplies the locked bit and flag1 the out-of-order bit.
        level.flags = FlagsOf(element.flag0, element.flag1);
        level.keyId = ProgressStringByKey(element.levelKey.c_str());
        level.key = element.levelKey;
    }
}

void CLevelCatalogue::BuildMultiplayer(const CComponentMPLevels& record) {
    m_multiplayer.reserve(m_multiplayer.size() + record.levels.size());
    // A first entry of -1 (none), or any other outside the elements, gives an empty list.
    const std::size_t first =
        record.firstEntry < 0 ? record.levels.size() : static_cast<std::size_t>(record.firstEntry);
    // With five elements, a first entry of 2 visits 2, 3 and 4, while -1 is turned into 5 and the
    // loop never runs.
    for (std::size_t index = first; index < record.levels.size(); ++index) {
        if (!record.levels[index].listed) {
            continue;
        }
        const CContainerMPLevel& element = record.levels[index];
        // Only the fields set below are filled; climate, alliance, location and image frames keep
        // their defaults for multiplayer levels.
        LevelInfo& level = m_multiplayer.emplace_back();
        level.file = element.fileName + ".lvc";
        level.sprite = element.spriteName + ".bsprite";
        level.loadingName = element.loadingName;
        level.nameId = ProgressStringByKey(element.nameKey.c_str());
        level.flags = FlagsOf(element.flag0, element.flag1);
        level.multiplayerMask = static_cast<uint32_t>(element.multiplayerMask);
    }
}

void CLevelCatalogue::SetPlayerData(const IComponentData* mesh, const IComponentData* animated,
                                    const IComponentData* skin) {
    const IComponentData* records[] = {mesh, animated, skin};
    for (int index = 0; index < 3; ++index) {
        // The catalogue owns clones, so the caller's records need not outlive it. A null record
        // empties its slot.
        m_playerData[index].reset(records[index] != nullptr ? records[index]->Clone() : nullptr);
    }
}

const IComponentData* CLevelCatalogue::GetPlayerData(int index) const {
    return index >= 0 && index < 3 ? m_playerData[index].get() : nullptr;
}

void CLevelCatalogue::RebuildCampaign() {
    // The flags come back as the designer record gives them. Saved progress is not laid over them
    // here, and the current level index stays as it was.
    m_campaign.clear();
    // The library lives only for this call, so BuildCampaign has to copy what it needs out of the
    // record.
    CGameObjectManager library(0);
    if (const auto* campaign =
            ComponentDataCast<CComponentGameLevels>(library.GetComponentData(kLevelsTemplate, kGameLevelsType))) {
        BuildCampaign(*campaign);
    }
}

// --- Progress --------------------------------------------------------------------------------------------

bool CLevelCatalogue::SaveProgress() const {
    CDataStream stream(kCatalogueSaveCapacity);
    stream.WriteHeader(false);
    WriteLevels(stream, m_campaign);
    WriteLevels(stream, m_multiplayer);
    // Level names are stored as dictionary indices, so the dictionary follows once both lists have
    // put their names in.
    stream.WriteDictionary();
    if (!WriteSaveFile(kProgressFile, kProgressFormat, stream)) {
        return false;
    }
    // Reached only after a successful write, so a failed save announces no change.
    NotifySavesChanged();
    return true;
}

bool CLevelCatalogue::LoadProgress() {
    // Read whole before anything changes, so that a damaged file leaves every level as it was.
    std::vector<SStoredEntry> campaign;
    std::vector<SStoredEntry> multiplayer;
    // The entries go into the two local lists, and the text returned for a cut stream makes the
    // load fail before either level list is touched.
    const auto readEntries = [&](CDataStream& read) -> const char* {
        read.ReadHeader();
        campaign = ReadEntries(read);
        multiplayer = ReadEntries(read);
        const bool cut = read.HasOverrun();
        read.ClearDictionary();
        return cut ? "its level entries are cut short" : nullptr;
    };
    CDataStream stream(kCatalogueSaveCapacity);
    if (!LoadSaveFile(kProgressFile, kProgressFormat, stream, readEntries)) {
        return false;
    }
    ApplyEntries(campaign, m_campaign);
    // The first campaign level is opened even if the file has it locked, so there is a level to
    // start from. The test is needed because front() on an empty vector is undefined.
    if (!m_campaign.empty()) {
        m_campaign.front().flags &= ~LevelInfo::kLocked;
    }
    ApplyEntries(multiplayer, m_multiplayer);
    return true;
}

// --- Campaign list ---------------------------------------------------------------------------------------

const LevelInfo* CLevelCatalogue::FindCampaign(int32_t index) const {
    return index >= 0 && index < GetCampaignLevelCount() ? &m_campaign[static_cast<std::size_t>(index)] : nullptr;
}

const LevelInfo& CLevelCatalogue::GetLevel(int32_t index) const {
    const LevelInfo* level = FindCampaign(index);
    return level != nullptr ? *level : kEmptyLevel;
}

int32_t CLevelCatalogue::GetLevelNameIdA(int32_t index) const {
    return GetLevel(index).nameId;
}

int32_t CLevelCatalogue::GetClimateId(int32_t index) const {
    return GetLevel(index).climateId;
}

int32_t CLevelCatalogue::GetAllianceId(int32_t index) const {
    return GetLevel(index).allianceId;
}

int32_t CLevelCatalogue::GetLocationId(int32_t index) const {
    return GetLevel(index).locationId;
}

int32_t CLevelCatalogue::GetKeyId(int32_t index) const {
    return GetLevel(index).keyId;
}

void CLevelCatalogue::GetImageFrames(int32_t index, int32_t* first, int32_t* second, int32_t* third) const {
    const LevelInfo& level = GetLevel(index);
    *first = level.imageFrames[0];
    *second = level.imageFrames[1];
    *third = level.imageFrames[2];
}

const vantor::core::stringc& CLevelCatalogue::GetSprite(int32_t index) const {
    return GetLevel(index).sprite;
}

const vantor::core::stringc& CLevelCatalogue::GetLoadingNameA(int32_t index) const {
    return GetLevel(index).loadingName;
}

bool CLevelCatalogue::IsLevelLocked(int32_t index) const {
    const LevelInfo* level = FindCampaign(index);
    // An index outside the list counts as locked, so it cannot pass for a playable level.
    return level == nullptr || (level->flags & LevelInfo::kLocked) != 0;
}

int32_t CLevelCatalogue::GetUnlockedLevelCount() const {
    int32_t count = 0;
    for (const LevelInfo& level : m_campaign) {
        count += (level.flags & LevelInfo::kLocked) == 0 ? 1 : 0;
    }
    return count;
}

int32_t CLevelCatalogue::FindLevel(std::string_view fileName) const {
    return FindByFile(m_campaign, fileName);
}

void CLevelCatalogue::SetCurrentCampaignLevel(int32_t index) {
    // An index outside the list selects no level, which is kept as -1.
    m_currentCampaign = FindCampaign(index) != nullptr ? index : -1;
}

void CLevelCatalogue::SetCurrentCampaignLevelByName(std::string_view fileName) {
    // Unlike the setter by index, an unknown name ends at index 0 through FindByFile, not at -1.
    m_currentCampaign = FindByFile(m_campaign, fileName);
}

vantor::core::stringc CLevelCatalogue::GetCurrentLevelKey() const {
    const LevelInfo* level = FindCampaign(m_currentCampaign);
    // The key is returned by value, so it stays good after the list is rebuilt.
    return level != nullptr ? level->key : kEmptyText;
}

bool CLevelCatalogue::AdvanceToNextLevel() {
    constexpr uint32_t kSkipped = LevelInfo::kLocked | LevelInfo::kOutOfOrder;
    // From -1 the search starts at the first level; it never runs beyond one past the last.
    int32_t index = m_currentCampaign < -1 ? -1 : m_currentCampaign;
    const int32_t count = GetCampaignLevelCount();
    do {
        ++index;
    } while (index < count && (m_campaign[static_cast<std::size_t>(index)].flags & kSkipped) == kSkipped);
    // The position is stored even when the search runs out. With five levels and the current one
    // at 4 it becomes 5, which FindCampaign rejects, so GetCurrentLevelKey then gives the empty
    // text.
    m_currentCampaign = index;
    return index < count;
}

void CLevelCatalogue::UnlockCurrentLevel() {
    // The position may be -1 or one past the last level after AdvanceToNextLevel; neither has a
    // level to unlock.
    if (m_currentCampaign >= 0 && m_currentCampaign < GetCampaignLevelCount()) {
        m_campaign[static_cast<std::size_t>(m_currentCampaign)].flags &= ~LevelInfo::kLocked;
    }
}

void CLevelCatalogue::UnlockAllLevels() {
    for (LevelInfo& level : m_campaign) {
        level.flags &= ~LevelInfo::kLocked;
    }
}

void CLevelCatalogue::UnlockRegularLevels() {
    for (LevelInfo& level : m_campaign) {
        // Levels marked out of order keep their lock, which is the difference from
        // UnlockAllLevels.
        if ((level.flags & LevelInfo::kOutOfOrder) == 0) {
            level.flags &= ~LevelInfo::kLocked;
        }
    }
}

// --- Multiplayer list ------------------------------------------------------------------------------------

const LevelInfo* CLevelCatalogue::FindMultiplayer(int32_t index) const {
    return index >= 0 && index < GetLevelCount() ? &m_multiplayer[static_cast<std::size_t>(index)] : nullptr;
}

const LevelInfo& CLevelCatalogue::GetLevelB(int32_t index) const {
    // Indices here count multiplayer levels only and have no relation to the campaign indices that
    // GetLevel takes.
    const LevelInfo* level = FindMultiplayer(index);
    return level != nullptr ? *level : kEmptyLevel;
}

int32_t CLevelCatalogue::GetLevelNameId(int32_t index) const {
    return GetLevelB(index).nameId;
}

const vantor::core::stringc& CLevelCatalogue::GetLoadingPicture(int32_t index) const {
    return GetLevelB(index).sprite;
}

const vantor::core::stringc& CLevelCatalogue::GetLoadingName(int32_t index) const {
    return GetLevelB(index).loadingName;
}

uint32_t CLevelCatalogue::GetMultiplayerMask(int32_t index) const {
    return GetLevelB(index).multiplayerMask;
}

int32_t CLevelCatalogue::FindLevelB(std::string_view fileName) const {
    return FindByFile(m_multiplayer, fileName);
}

int32_t CLevelCatalogue::GetCurrentLevelNameId() const {
    // A current index outside the list gives the empty level's name id.
    return GetLevelNameId(m_currentMultiplayer);
}
