// CWeaponUpgrades: the upgrades file "../Documents/a6.dat".
//
// A dictionary stream in the save container: the balance (protected), the credits earned in the level,
// the record count and one bought byte per record, then per level its name and its pick-ups' object ids
// with their presence bytes. A file is read whole and checked before any of it is used; one that is
// damaged is logged and kept aside by the save keeper, and the state in memory stays as it was.
#include "Player/CWeaponUpgrades.h"

#include "Data/ProtectValue.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Player/CUpgradeObjectComponent.h"
#include "Save/SaveFileContainer.h"
#include "Save/SaveFileKeeper.h"

#include <algorithm>
#include <cstring>

namespace {

// The smallest stream ReadContent accepts; the size test stops shorter ones before memcmp looks at
// the first four bytes.
constexpr int kUpgradesHeaderBytes = 9;
// Least bytes of a level entry (name index, id count) and of one pick-up (id, flags).
constexpr int kUpgradesEntryBytes = 8;
constexpr int kUpgradesPickupBytes = 5;

// Adapter that lets LoadSaveFile run ReadContent as its check. The parsed content is thrown away
// and the stream is left where reading stopped, so callers rewind it before reading it again.
const char* CheckUpgradesContent(CDataStream& stream) {
    CWeaponUpgrades::FileContent content;
    return CWeaponUpgrades::ReadContent(stream, content);
}

// Leaves nothing of an earlier use behind: the dictionary and the overrun mark are reset along
// with the bytes, because m_stream serves every full save and load.
void EmptyUpgradesStream(CDataStream& stream) {
    stream.ClearDictionary();
    stream.SetSize(0);
    stream.SetPosition(0);
    stream.ClearOverrun();
}

// The pointer leads to the running level's own name, so use it only while that level lives. Null
// when no level runs.
const std::string* CurrentLevelName() {
    const CLevel* level = GetLevel();
    return level != nullptr ? &level->GetLevelName() : nullptr;
}

} // namespace

// Reads the fields in the order WriteContent and WriteStream write them; a change to the layout
// has to be made in all three. The content is filled along the way, so after a non-null result it
// may be half read and must be discarded.
const char* CWeaponUpgrades::ReadContent(CDataStream& stream, FileContent& content) {
    if (stream.GetSize() < kUpgradesHeaderBytes || std::memcmp(stream.GetData(), "DICT", 4) != 0) {
        return "it holds no dictionary stream";
    }
    stream.ReadHeader();
    content.balanceWord = stream.ReadInt();
    content.earned = stream.ReadInt();
    const int recordCount = stream.ReadCount(1);
    content.bought.resize(static_cast<size_t>(recordCount));
    stream.ReadBytes(content.bought.data(), recordCount);
    const int entryCount = stream.ReadCount(kUpgradesEntryBytes);
    // Stops at the first overrun, so a damaged count does not add entry after entry from data that
    // has run out.
    for (int e = 0; e < entryCount && !stream.HasOverrun(); ++e) {
        LevelUpgradeObjectsInfo entry;
        entry.levelName = stream.GetDictString().c_str();
        // objectIds and flags run in parallel: index i in both means the same pick-up. The other
        // methods rely on their equal length.
        const int idCount = stream.ReadCount(kUpgradesPickupBytes);
        entry.objectIds.reserve(static_cast<size_t>(idCount));
        entry.flags.reserve(static_cast<size_t>(idCount));
        for (int i = 0; i < idCount; ++i) {
            entry.objectIds.push_back(stream.ReadInt());
            entry.flags.push_back(static_cast<uint8_t>(stream.ReadByte()));
        }
        content.levels.push_back(std::move(entry));
    }
    // A file whose data ends after the levels is still good; the journal lists then come back
    // empty.
    DeliveryJournal::Read(stream, content.delivered, content.pendingCoins);
    // One test covers all the reads above. A position past the data end counts as damage too, even
    // when no read reported an overrun.
    const bool cut = stream.HasOverrun() || stream.GetPosition() > stream.GetDataEnd();
    // Done for good and damaged streams alike, because LoadFile has the same stream read a second
    // time after the check.
    stream.ClearDictionary();
    if (cut) {
        return "its counts run past its data";
    }
    // The sign is tested after unprotecting; the stored word itself may be negative in a good
    // file.
    if (content.earned < 0 || UnprotectValue(content.balanceWord, kFileKey) < 0) {
        return "its credits are negative";
    }
    return nullptr;
}

// The content holds its own copies, so the stream it was read from can be passed in again and is
// emptied first. The header has to come first and the dictionary last, once all strings have been
// written.
void CWeaponUpgrades::WriteContent(CDataStream& stream, const FileContent& content) {
    EmptyUpgradesStream(stream);
    stream.WriteHeader(false);
    stream.WriteInt(content.balanceWord);
    stream.WriteInt(content.earned);
    stream.WriteCount(static_cast<int>(content.bought.size()));
    for (const uint8_t bought : content.bought) {
        stream.WriteByte(bought);
    }
    stream.WriteCount(static_cast<int>(content.levels.size()));
    for (const LevelUpgradeObjectsInfo& entry : content.levels) {
        stream.WriteString(entry.levelName);
        stream.WriteCount(static_cast<int>(entry.objectIds.size()));
        for (size_t i = 0; i < entry.objectIds.size(); ++i) {
            stream.WriteInt(entry.objectIds[i]);
            stream.WriteByte(entry.flags[i]);
        }
    }
    DeliveryJournal::Write(stream, content.delivered, content.pendingCoins);
    stream.WriteDictionary();
}

// Reads from the stream's current position, so the caller rewinds first. Everything goes into a
// local content, and members change only after ReadContent has accepted the whole stream.
bool CWeaponUpgrades::Load(CDataStream& stream, int mode) {
    if (stream.GetSize() == 0) {
        return false;
    }
    FileContent content;
    if (ReadContent(stream, content) != nullptr) {
        return false;
    }
    return ApplyContent(content, mode);
}

// Does no checks of its own: the content must have passed ReadContent. Balance and journal are
// taken together in both modes, since the journal tells which purchases that balance already
// includes.
bool CWeaponUpgrades::ApplyContent(const FileContent& content, int mode) {
    m_balanceCopy = content.balanceWord;
    SetCredits(UnprotectValue(content.balanceWord, kFileKey));
    m_deliveries.Replace(content.delivered);
    m_deliveries.ReplacePending(content.pendingCoins);
    if (mode == 1) {
        return true;
    }
    m_earned = content.earned;
    // The flags match records by position alone, so they are used only when the counts agree. With
    // 12 flags in the file and 10 records, the earned credits are taken, but bought flags and
    // level states stay as they are in memory.
    if (m_records.empty()) {
        m_pendingBought = content.bought;
    } else if (content.bought.size() != m_records.size()) {
        // The library sells another list: only the credits carry over; the next save writes the current list.
        return true;
    } else {
        for (size_t i = 0; i < m_records.size(); ++i) {
            m_records[i].bought = content.bought[i] != 0;
        }
    }
    // Has to be replaced before RestoreLevelFlags, which looks up the running level in it.
    m_levelStates = content.levels;
    RestoreLevelFlags();
    return true;
}

void CWeaponUpgrades::RestoreLevelFlags() {
    const std::string* levelName = CurrentLevelName();
    if (levelName == nullptr) {
        return;
    }
    for (const LevelUpgradeObjectsInfo& entry : m_levelStates) {
        if (entry.levelName != *levelName) {
            continue;
        }
        for (LevelObject& listed : m_levelObjects) {
            const auto id = std::find(entry.objectIds.begin(), entry.objectIds.end(), listed.objectId);
            // A pick-up the file does not know keeps its present flags.
            if (id == entry.objectIds.end()) {
                continue;
            }
            // The list takes the flags even when the object itself is gone, so the next save still
            // has them. A value of 5 (binary 101) means present on difficulties 0 and 2.
            listed.flags = entry.flags[static_cast<size_t>(id - entry.objectIds.begin())];
            CGameObject* object = listed.handle.Get();
            if (auto* pickup = object != nullptr ? dynamic_cast<CUpgradeObjectComponent*>(
                                                       object->GetComponent(kPickupTypeId))
                                                 : nullptr) {
                pickup->SetFlags(listed.flags);
            }
        }
        // Only the first entry with this name counts, the same one UpdateLevelEntry finds and
        // updates.
        return;
    }
}

// Works in two passes: refresh the listed flags from the live pick-ups, then merge the list into
// the level's entry.
void CWeaponUpgrades::UpdateLevelEntry() {
    const std::string* levelName = CurrentLevelName();
    if (levelName == nullptr) {
        // Between levels there is no level whose pick-ups could have changed.
        return;
    }
    for (LevelObject& listed : m_levelObjects) {
        // When the handle no longer yields a pick-up, the flags last seen stand.
        CGameObject* object = listed.handle.Get();
        if (const auto* pickup = object != nullptr ? dynamic_cast<const CUpgradeObjectComponent*>(
                                                         object->GetComponent(kPickupTypeId))
                                                   : nullptr) {
            listed.flags = pickup->GetFlags();
        }
    }
    auto entry = std::find_if(m_levelStates.begin(), m_levelStates.end(),
                              [levelName](const LevelUpgradeObjectsInfo& info) { return info.levelName == *levelName; });
    if (entry == m_levelStates.end()) {
        m_levelStates.push_back({*levelName, {}, {}});
        // push_back may have moved the vector's storage, so the iterator is taken anew.
        entry = m_levelStates.end() - 1;
    }
    // Merges rather than replaces: with ids 7 and 9 in the entry and 9 and 12 listed, 9 is
    // overwritten, 12 is appended and 7 keeps its flags.
    for (const LevelObject& listed : m_levelObjects) {
        const auto id = std::find(entry->objectIds.begin(), entry->objectIds.end(), listed.objectId);
        if (id != entry->objectIds.end()) {
            entry->flags[static_cast<size_t>(id - entry->objectIds.begin())] = listed.flags;
        } else {
            entry->objectIds.push_back(listed.objectId);
            entry->flags.push_back(listed.flags);
        }
    }
}

// Collects first, so that pick-ups not listed yet reach the level's entry as well. The layout must
// stay the one ReadContent reads.
void CWeaponUpgrades::WriteStream() {
    CollectLevelObjects();
    EmptyUpgradesStream(m_stream);
    m_stream.WriteHeader(false);
    m_stream.WriteInt(ProtectValue(GetCredits(), kFileKey));
    m_stream.WriteInt(m_earned);
    // Bought flags read before any records were bound are written back as read.
    const bool pending = m_records.empty() && !m_pendingBought.empty();
    // Pending flags count only while there are no records, so just one of the two loops below
    // writes bytes, and exactly as many as this count says.
    m_stream.WriteCount(static_cast<int>(pending ? m_pendingBought.size() : m_records.size()));
    if (pending) {
        for (const uint8_t bought : m_pendingBought) {
            m_stream.WriteByte(bought != 0 ? 1 : 0);
        }
    }
    for (const CContainerUpgrade& record : m_records) {
        m_stream.WriteByte(record.bought ? 1 : 0);
    }
    // Must run before the count is written, since it may add an entry for the running level: three
    // known levels can become four here.
    UpdateLevelEntry();
    m_stream.WriteCount(static_cast<int>(m_levelStates.size()));
    for (const LevelUpgradeObjectsInfo& entry : m_levelStates) {
        m_stream.WriteString(entry.levelName);
        m_stream.WriteCount(static_cast<int>(entry.objectIds.size()));
        for (size_t i = 0; i < entry.objectIds.size(); ++i) {
            m_stream.WriteInt(entry.objectIds[i]);
            m_stream.WriteByte(entry.flags[i]);
        }
    }
    // Entries and Pending return copies, so the journal's lock is not held while the stream is
    // written.
    DeliveryJournal::Write(m_stream, m_deliveries.Entries(), m_deliveries.Pending());
    m_stream.WriteDictionary();
}

// Writes the whole state from memory. Listeners are told only after the file has been written.
bool CWeaponUpgrades::Save() {
    WriteStream();
    if (!WriteSaveFile(kFileName, kFileFormat, m_stream)) {
        return false;
    }
    NotifySavesChanged();
    return true;
}

// Works on a stream of its own and leaves m_stream alone. Earned credits, bought flags and level
// states come from the disk, even where memory differs by now.
bool CWeaponUpgrades::SaveCredits() {
    CDataStream stream(1024);
    // The rest of the file stays as it was; the balance and the delivered purchases are written together,
    // in one save, so that neither is ever on the disk without the other.
    FileContent content;
    // Without a good file the content keeps its defaults: nothing earned, nothing bought, no
    // levels. The balance and journal are saved all the same.
    if (LoadSaveFile(kFileName, kFileFormat, stream, CheckUpgradesContent)) {
        stream.SetPosition(0);
        // The result can be ignored, as the check given to LoadSaveFile is this same function.
        ReadContent(stream, content);
    }
    content.balanceWord = ProtectValue(GetCredits(), kFileKey);
    content.delivered = m_deliveries.Entries();
    content.pendingCoins = m_deliveries.Pending();
    WriteContent(stream, content);
    if (!WriteSaveFile(kFileName, kFileFormat, stream)) {
        return false;
    }
    NotifySavesChanged();
    return true;
}

// The stream is parsed twice, first by the check and then by Load, hence the rewind in between. On
// failure the credits, flags and journal in memory are untouched.
bool CWeaponUpgrades::LoadFile(int mode) {
    EmptyUpgradesStream(m_stream);
    if (!LoadSaveFile(kFileName, kFileFormat, m_stream, CheckUpgradesContent)) {
        return false;
    }
    m_stream.SetPosition(0);
    return Load(m_stream, mode);
}
