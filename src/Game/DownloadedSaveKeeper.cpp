/*
 * Checks a save file received from the social service and writes it over the local one.
 * KeepDownloadedSave looks the name up in a fixed table, which supplies both the path and the
 * container format, then tests the size and the container before it writes.
 * InstallDownloadedSaveKeeper registers that function with the bridge and so has to run before a
 * download can be kept.
 */
#include "Game/DownloadedSaveKeeper.h"

#include "Game/CGame.h"
#include "Multiplayer/GameMpManager.h"
#include "Player/CWeaponUpgrades.h"
#include "Progress/CConsumableInventory.h"
#include "Save/SaveFileContainer.h"
#include "Save/SaveFileKeeper.h"
#include "Screens/CGameSettings.h"
#include "bkf/DebugOutput.h"
#include "social/KelvoBridge.h"

#include <cstdint>
#include <string_view>

namespace {

struct SKnownSave {
    const char* path;
    int32_t format;
};

// The game's save files in Documents and their container formats.
constexpr SKnownSave kKnownSaves[] = {
    {CGame::kProfileFile, CGame::kProfileFormat},
    {CGame::kStatisticsFile, CGame::kStatisticsFormat},
    {CGame::kCheckpointFile, CGame::kCheckpointFormat},
    {CGameSettings::kFileName, CGameSettings::kFileFormat},
    {CWeaponUpgrades::kFileName, CWeaponUpgrades::kFileFormat},
    {GameMpManager::kProfileFile, GameMpManager::kProfileFormat},
    {CConsumableInventory::kFileName, CConsumableInventory::kFileFormat},
};

constexpr std::string_view kDocumentsPrefix = "../Documents/";

const SKnownSave* FindKnownSave(const std::string& fileName) {
    for (const SKnownSave& save : kKnownSaves) {
        const std::string_view path = save.path;
        // The prefix is tested first because the second substr would throw on a path shorter than
        // the prefix's 13 characters. The rest must equal the whole file name; a partial match is
        // not enough.
        if (path.substr(0, kDocumentsPrefix.size()) == kDocumentsPrefix &&
            path.substr(kDocumentsPrefix.size()) == fileName) {
            return &save;
        }
    }
    return nullptr;
}

} // namespace

bool KeepDownloadedSave(const std::string& fileName, std::string_view bytes) {
    const SKnownSave* save = FindKnownSave(fileName);
    if (save == nullptr) {
        bkf::Printf("[social] the downloaded file %.64s is refused: it names no save of the game", fileName.c_str());
        return false;
    }
    // A download of exactly 1,048,576 bytes still passes; one byte more is refused before the
    // container is examined.
    if (bytes.size() > kMaxDownloadedSaveBytes) {
        bkf::Printf("[social] the downloaded save %s is refused: %zu bytes is more than a save holds",
                    fileName.c_str(), bytes.size());
        return false;
    }
    const ESaveFileError error = CheckSaveContainer(bytes, save->format);
    if (error != ESaveFileError::None) {
        bkf::Printf("[social] the downloaded save %s is refused: %s", fileName.c_str(), DescribeSaveFileError(error));
        return false;
    }
    // The path is built from the table entry, not from the received name.
    const std::string platformPath = SaveFilePlatformPath(save->path);
    // The write comes after every check, so a refusal above leaves the old file untouched.
    if (!ReplaceFileAtPath(platformPath, bytes)) {
        bkf::Printf("[social] the downloaded save %s could not be written", fileName.c_str());
        return false;
    }
    return true;
}

void InstallDownloadedSaveKeeper() {
    KelvoBridge::SetDownloadedSaveKeeper(&KeepDownloadedSave);
}
