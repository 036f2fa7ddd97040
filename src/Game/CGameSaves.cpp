// The application's own save files: the profile "a1", the interface layout "a2", the statistics "a5"
// and the level checkpoint "a9".

#include "Data/CDataStream.h"
#include "Data/CSaveCipher.h"
#include "Data/ProtectValue.h"
#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "Game/GameSaves.h"
#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Math/GameRandom.h"
#include "Player/CWeaponManager.h"
#include "Player/CWeaponUpgrades.h"
#include "Player/PlayerComponent.h"
#include "Progress/CLevelCatalogue.h"
#include "Save/SaveFileContainer.h"
#include "Save/SaveFileKeeper.h"

#include "vantor/io/IFileSystem.h"

#include <atomic>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kSaveCapacity = 1024;
constexpr int32_t kDecoyBound = 1000000;

std::atomic<bool> s_profileActive{false};

// The weapon state, then the player component's state, as the profile carries them.
void SavePlayerState(CDataStream& stream) {
    if (const CWeaponManager* weapons = CWeaponManager::Get()) {
        weapons->SaveState(stream);
    }
    if (const CLevel* level = GetLevel()) {
        if (PlayerComponent* player = level->GetPlayerComponent()) {
            player->SaveState(stream);
        }
    }
}

void LoadPlayerState(CDataStream& stream) {
    if (CWeaponManager* weapons = CWeaponManager::Get()) {
        weapons->LoadState(stream);
    }
    if (const CLevel* level = GetLevel()) {
        if (PlayerComponent* player = level->GetPlayerComponent()) {
            player->LoadState(stream);
        }
    }
}

bool KeepsPlayerState() {
    const CLevel* level = GetLevel();
    return level != nullptr && level->GetKeepPlayerState();
}

// The calendar time in minutes, rounded up.
float NowInMinutes() {
    return static_cast<float>(std::ceil(static_cast<double>(GetCalendarTimeMs()) / 60000.0));
}

void Empty(CDataStream& stream) {
    stream.SetPosition(0);
    stream.SetSize(0);
}

// Replaces the stream's bytes by a copy of the other stream's.
void CopyInto(CDataStream& destination, const CDataStream& source) {
    Empty(destination);
    destination.WriteBytes(source.GetData(), source.GetSize());
    destination.SetPosition(0);
}

// Reads a save into the stream only when it reads correctly: a refused file leaves the stream as it was.
bool ReadSaveFileInto(const char* path, int32_t format, CDataStream& stream, const SaveContentCheck& check) {
    CDataStream read(kSaveCapacity);
    if (!LoadSaveFile(path, format, read, check)) {
        return false;
    }
    read.SetSize(read.GetSize() - CSaveCipher::kTrailerBytes);
    CopyInto(stream, read);
    return true;
}

// The profile's head: a progress marker that is 0 or the position right after the name (where the
// player's state begins), the value and the name.
const char* CheckProfileHeader(CDataStream& read) {
    read.ReadHeader();
    const int progress = read.ReadInt();
    read.ReadInt(); // the value: a mask of the level sections, any number
    vantor::core::stringc name;
    read.ReadString(&name);
    const bool cut = read.HasOverrun() || read.GetPosition() > read.GetDataEnd();
    const int nameEnd = read.GetPosition();
    read.ClearDictionary();
    if (cut) {
        return "its profile is cut short";
    }
    return progress == 0 || progress == nameEnd ? nullptr : "its progress marker is out of range";
}

// The checkpoint's head: the level's checkpoint number (a spawn object's id, any number) must be there.
const char* CheckCheckpointHeader(CDataStream& read) {
    read.ReadHeader();
    read.ReadInt();
    const bool cut = read.HasOverrun() || read.GetPosition() > read.GetDataEnd();
    read.ClearDictionary();
    return cut ? "its checkpoint is cut short" : nullptr;
}

} // namespace

bool IsProfileActive() {
    return s_profileActive.load(std::memory_order_acquire);
}

void SetProfileActive(bool active) {
    s_profileActive.store(active, std::memory_order_release);
}

bool CGame::IsCampaign() const {
    return IsProfileActive();
}

void CGame::SetCampaign(bool campaign) {
    SetProfileActive(campaign);
}

// --- Profile "a1" ----------------------------------------------------------------------------------------

bool CGame::SaveProfile(const char* name, int32_t value, bool headerOnly) {
    ClearCheckpointStream();
    if (IsProfileActive() && RemoveSaveFile(kCheckpointFile)) {
        SetSavesChanged();
    }
    if (!headerOnly) {
        if (const CLevelCatalogue* catalogue = CLevelCatalogue::Get()) {
            catalogue->SaveProgress();
        }
    }
    if (!IsProfileActive()) {
        return true;
    }

    CDataStream stream(kSaveCapacity);
    stream.WriteHeader(false);
    const int markerPosition = stream.GetPosition();
    stream.WriteInt(0);
    stream.WriteInt(value);
    stream.WriteString(name != nullptr ? name : "");
    if (!headerOnly) {
        const int progress = stream.GetPosition();
        stream.SetPosition(markerPosition);
        stream.WriteInt(progress);
        stream.SetPosition(progress);
        if (KeepsPlayerState()) {
            // The level restarts with the state the profile held when it began: carry that over.
            CDataStream old(kSaveCapacity);
            if (LoadSaveFile(kProfileFile, kProfileFormat, old, CheckProfileHeader)) {
                old.ReadHeader();
                const int oldProgress = old.ReadInt();
                if (oldProgress != 0) {
                    old.SetPosition(oldProgress);
                    LoadPlayerState(old);
                }
                old.ClearDictionary();
            }
        }
        SavePlayerState(stream);
    }
    stream.WriteDictionary();
    if (!WriteSaveFile(kProfileFile, kProfileFormat, stream)) {
        return false;
    }
    SetSavesChanged();
    return true;
}

bool CGame::LoadProfile() {
    if (!IsProfileActive()) {
        return true;
    }
    CDataStream stream(kSaveCapacity);
    if (!LoadSaveFile(kProfileFile, kProfileFormat, stream, CheckProfileHeader)) {
        return false;
    }
    stream.ReadHeader();
    const int progress = stream.ReadInt();
    stream.ReadInt(); // the profile value
    vantor::core::stringc name;
    stream.ReadString(&name);
    if (progress != 0 && !KeepsPlayerState()) {
        LoadPlayerState(stream);
    }
    stream.ClearDictionary();
    return true;
}

bool ReadProfileHeader(vantor::core::stringc& name, int32_t& value) {
    CDataStream stream(kSaveCapacity);
    if (!LoadSaveFile(CGame::kProfileFile, CGame::kProfileFormat, stream, CheckProfileHeader)) {
        name.clear();
        value = 1;
        return false;
    }
    stream.ReadHeader();
    stream.ReadInt(); // the progress marker
    value = stream.ReadInt();
    stream.ReadString(&name);
    stream.ClearDictionary();
    return true;
}

bool SaveProfileValue(int32_t value) {
    if (!IsProfileActive()) {
        return true;
    }
    CDataStream stream(kSaveCapacity);
    if (!LoadSaveFile(CGame::kProfileFile, CGame::kProfileFormat, stream, CheckProfileHeader)) {
        return false;
    }
    // The check word and its zero follow the saved bytes: re-sealing them too would make the file
    // 8 bytes longer at every rewrite.
    stream.SetSize(stream.GetSize() - CSaveCipher::kTrailerBytes);
    stream.ReadHeader();
    stream.ReadInt(); // the progress marker
    const int valuePosition = stream.GetPosition();
    stream.ClearDictionary();
    stream.SetPosition(valuePosition);
    stream.WriteInt(value);
    stream.SeekToEnd();
    if (!WriteSaveFile(CGame::kProfileFile, CGame::kProfileFormat, stream)) {
        return false;
    }
    if (CGame* game = GetGameIfCreated()) {
        game->SetSavesChanged();
    }
    return true;
}

bool CGame::DeleteProfile() {
    if (IsProfileActive() && RemoveSaveFile(kProfileFile)) {
        SetSavesChanged();
        return true;
    }
    return false;
}

bool CGame::Save(const char* name, int32_t value) {
    return name != nullptr ? SaveProfile(name, value, false) : SaveCheckpoint();
}

bool CGame::Load(bool useMemory) {
    return LoadCheckpoint(useMemory) || LoadProfile();
}

// --- Statistics "a5" --------------------------------------------------------------------------------------

bool CGame::SaveStatistics() {
    CDataStream stream(kSaveCapacity);
    stream.WriteHeader(false);
    stream.WriteInt(RandomInt(kDecoyBound));
    stream.WriteInt(RandomInt(kDecoyBound));
    stream.WriteInt(ProtectValue(GetCoinsCount(), false));
    stream.WriteInt(RandomInt(kDecoyBound));
    stream.WriteInt(RandomInt(kDecoyBound));
    stream.WriteInt(m_playTimeSinceReport);
    stream.WriteInt(RandomInt(kDecoyBound));
    stream.WriteFloatValue(NowInMinutes());
    stream.WriteDictionary();
    return WriteSaveFile(kStatisticsFile, kStatisticsFormat, stream);
}

void CGame::SaveStatisticsIfRead() {
    if (m_statisticsRead) {
        SaveStatistics();
    }
}

bool CGame::LoadStatistics() {
    // Read and checked whole before anything changes. The balance may be any number (it is not limited);
    // the play time is a count of milliseconds and the time of writing a time.
    int32_t protectedCoins = 0;
    int32_t playTime = 0;
    float savedMinutes = 0.0f;
    const auto readValues = [&](CDataStream& read) -> const char* {
        read.ReadHeader();
        read.ReadInt();
        read.ReadInt();
        protectedCoins = read.ReadInt();
        read.ReadInt();
        read.ReadInt();
        playTime = read.ReadInt();
        read.ReadInt();
        savedMinutes = read.ReadFloat();
        const bool cut = read.HasOverrun() || read.GetPosition() > read.GetDataEnd();
        read.ClearDictionary();
        if (cut) {
            return "its statistics are cut short";
        }
        if (playTime < 0) {
            return "its play time is out of range";
        }
        return std::isfinite(savedMinutes) && savedMinutes >= 0.0f ? nullptr : "its time of writing is out of range";
    };
    CDataStream stream(kSaveCapacity);
    if (!LoadSaveFile(kStatisticsFile, kStatisticsFormat, stream, readValues)) {
        return false;
    }
    SetCoinsCount(UnprotectValue(protectedCoins, false));
    m_playTimeSinceReport = playTime;
    const double minutes = std::ceil(static_cast<double>(NowInMinutes()) - static_cast<double>(savedMinutes));
    m_minutesSinceLastSave = minutes > 0.0 && minutes < 2147483647.0 ? static_cast<int32_t>(minutes) : 0;
    m_statisticsRead = true;
    return true;
}

// --- Checkpoint "a9" --------------------------------------------------------------------------------------

bool CGame::SaveCheckpoint() {
    if (CWeaponUpgrades* upgrades = CWeaponUpgrades::Get()) {
        upgrades->Save();
    }
    ClearCheckpointStream();
    m_checkpointStream.WriteHeader(false);
    CLevel* level = GetLevel();
    m_checkpointStream.WriteInt(level != nullptr ? level->GetCheckpointNumber() : 0);
    if (level != nullptr) {
        level->SaveCheckpoint(m_checkpointStream);
    }
    m_checkpointMap.Save(m_checkpointStream);
    m_checkpointStream.WriteDictionary();

    if (IsProfileActive()) {
        // A copy is sealed and written, so that the checkpoint in memory stays readable whatever happens.
        CDataStream sealed(m_checkpointStream.GetSize() + CSaveCipher::kTrailerBytes);
        CopyInto(sealed, m_checkpointStream);
        if (!WriteSaveFile(kCheckpointFile, kCheckpointFormat, sealed)) {
            return false;
        }
    }
    SetSavesChanged();
    return true;
}

bool CGame::LoadCheckpoint(bool useMemory) {
    m_loadingCheckpoint = true;
    if (IsProfileActive() && !useMemory &&
        !ReadSaveFileInto(kCheckpointFile, kCheckpointFormat, m_checkpointStream, CheckCheckpointHeader)) {
        m_loadingCheckpoint = false;
        return false;
    }
    if (m_checkpointStream.GetSize() == 0) {
        m_loadingCheckpoint = false;
        return false;
    }
    m_checkpointStream.ReadHeader();
    const int32_t number = m_checkpointStream.ReadInt();
    bool loaded = true;
    if (CLevel* level = GetLevel()) {
        level->SetCheckpointNumber(number);
        // A body the level refuses is no loaded checkpoint.
        loaded = level->LoadCheckpoint(m_checkpointStream);
    }
    if (loaded) {
        m_checkpointMap.Load(m_checkpointStream, useMemory);
    }
    m_loadingCheckpoint = false;
    m_checkpointStream.ClearDictionary();
    return loaded;
}

bool CGame::HasCheckpoint() {
    if (m_checkpointStream.GetSize() != 0) {
        return true;
    }
    if (!IsProfileActive()) {
        return false;
    }
    // A missing file reads nothing, silently; a damaged one is kept aside and its previous copy tried,
    // as by the checkpoint's load itself.
    CDataStream probe(kSaveCapacity);
    return LoadSaveFile(kCheckpointFile, kCheckpointFormat, probe, CheckCheckpointHeader);
}

bool CGame::DeleteCheckpoint() {
    ClearCheckpointStream();
    if (IsProfileActive() && RemoveSaveFile(kCheckpointFile)) {
        SetSavesChanged();
    }
    return true;
}

int32_t CGame::GetCheckpointLevel() {
    if (IsProfileActive() &&
        !ReadSaveFileInto(kCheckpointFile, kCheckpointFormat, m_checkpointStream, CheckCheckpointHeader)) {
        return -1;
    }
    if (m_checkpointStream.GetSize() < 4) {
        return -1;
    }
    m_checkpointStream.ReadHeader();
    const int32_t number = m_checkpointStream.ReadInt();
    m_checkpointStream.ClearDictionary();
    return number;
}

void CGame::ClearCheckpointStream() {
    Empty(m_checkpointStream);
}

// --- Interface layout "a2" --------------------------------------------------------------------------------

bool LoadInterfaceLayout() {
    CLevel* level = GetLevel();
    vantor::io::IFileSystem* fileSystem = GetSaveFileSystem();
    if (level == nullptr || fileSystem == nullptr) {
        return false;
    }
    if (const vantor::Ptr<vantor::io::IReadFile> saved = fileSystem->createAndOpenFile(CGame::kLayoutFile)) {
        if (level->LoadControlsLayout(*saved)) {
            return true;
        }
    }
    // A layout the level refuses is the player's arrangement all the same: it is kept aside, never deleted.
    if (KeepSaveFileAside(CGame::kLayoutFile, "the level refuses its controls layout")) {
        if (CGame* game = GetGameIfCreated()) {
            game->SetSavesChanged();
        }
    }
    char name[64];
    std::snprintf(name, sizeof name, "interface_%dx%d.bin", static_cast<int>(ScreenWidth),
                  static_cast<int>(ScreenHeight));
    const vantor::Ptr<vantor::io::IReadFile> defaults = fileSystem->createAndOpenFile(name);
    return defaults != nullptr && level->LoadControlsLayout(*defaults);
}

bool SaveInterfaceLayout() {
    CLevel* level = GetLevel();
    vantor::io::IFileSystem* fileSystem = GetSaveFileSystem();
    if (!GetLowMemoryCheckDone() || level == nullptr || fileSystem == nullptr) {
        return false;
    }
    const bool written = ReplaceFile(*fileSystem, CGame::kLayoutFile,
                                     [level](vantor::io::IWriteFile& file) { return level->SaveControlsLayout(file); });
    if (CGame* game = GetGameIfCreated()) {
        game->SetSavesChanged();
    }
    return written;
}
