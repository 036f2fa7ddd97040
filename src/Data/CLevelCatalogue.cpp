/*
 * Writes the levels' flags to the progress file and merges them back. The stream holds the
 * campaign list and then the multiplayer list, each behind its own count, so the two must be read
 * in the order they were written. Loading looks up names among the levels already in the lists and
 * adds none, so it affects only levels listed beforehand.
 */
#include "Data/CLevelCatalogue.h"

#include "Data/CDataStream.h"
#include "Save/SaveFileContainer.h"

CLevelCatalogue* CLevelCatalogue::s_instance = nullptr;

namespace {

constexpr int kSaveCapacity = 1024;
// A level entry holds at least its name's dictionary index and its flags word.
constexpr int kEntryBytes = 8;

void WriteLevels(CDataStream& stream, const std::vector<CLevelCatalogue::SLevel>& levels) {
    stream.WriteCount(static_cast<int>(levels.size()));
    for (const CLevelCatalogue::SLevel& level : levels) {
        stream.WriteString(level.fileName);
        stream.WriteCount(level.flags);
    }
}

// An entry that names no listed level is still read in full, because the next entry or list starts
// right behind it. If a name occurs twice in the file, the later entry's flags win.
void ReadLevels(CDataStream& stream, std::vector<CLevelCatalogue::SLevel>& levels) {
    const int count = stream.ReadCount(kEntryBytes);
    for (int entry = 0; entry < count; ++entry) {
        vantor::core::stringc name;
        stream.ReadString(&name);
        const int32_t flags = stream.ReadInt();
        for (CLevelCatalogue::SLevel& level : levels) {
            if (level.fileName == name) {
                level.flags = flags;
            }
        }
    }
}

} // namespace

CLevelCatalogue::CLevelCatalogue() {
    s_instance = this;
}

CLevelCatalogue::~CLevelCatalogue() {
    // A catalogue constructed later has taken over the pointer, and destroying an older one must
    // not clear it.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void CLevelCatalogue::Build(IComponentData* gameLevels, IComponentData* multiplayerLevels) {
    m_gameLevelsData = gameLevels;
    m_multiplayerLevelsData = multiplayerLevels;
    LoadProgress();
}

void CLevelCatalogue::SetPlayerData(IComponentData* mesh, IComponentData* animated, IComponentData* skin) {
    m_playerData[0] = mesh;
    m_playerData[1] = animated;
    m_playerData[2] = skin;
}

bool CLevelCatalogue::SaveProgress() const {
    CDataStream stream(kSaveCapacity);
    stream.WriteHeader(false);
    WriteLevels(stream, m_campaign);
    WriteLevels(stream, m_multiplayer);
    stream.WriteDictionary();
    if (!WriteSaveFile(kProgressFile, kProgressFormat, stream)) {
        return false;
    }
    NotifySavesChanged();
    return true;
}

bool CLevelCatalogue::LoadProgress() {
    CDataStream stream(kSaveCapacity);
    if (!ReadSaveFile(kProgressFile, kProgressFormat, stream)) {
        return false;
    }
    stream.ReadHeader();
    ReadLevels(stream, m_campaign);
    if (!m_campaign.empty()) {
        // Clears bit 0, the lock, whatever the file stored: flags 5 become 4.
        m_campaign.front().flags &= ~1;
    }
    ReadLevels(stream, m_multiplayer);
    stream.ClearDictionary();
    return true;
}
