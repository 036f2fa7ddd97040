// The readers of the game's saves behind their container, over arbitrary bytes: the input is a save's
// stream as the container holds it once opened, sealed here into every save file ("a1" to "a9") in
// memory; each reader then takes it or refuses it (a refused save is kept aside, here a file in memory
// only). The HUD layout "a2", which is no container, reads the bytes as they are. A taken save holds
// only values within their ranges.
#include "tools/bundle/SampleSaveSealKey.h"
#include "Data/CDataStream.h"
#include "Data/CSaveCipher.h"
#include "FuzzProperty.h"
#include "Game/CGame.h"
#include "Game/GameSaves.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Player/CWeaponUpgrades.h"
#include "Progress/CConsumableInventory.h"
#include "Progress/CLevelCatalogue.h"
#include "Save/SaveFileContainer.h"
#include "Screens/CGameSettings.h"
#include "vantor/io/CMemoryReadFile.h"

#include "tests/support/MemoryFileDevice.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct SFuzzSaveFile {
    const char* path;
    int32_t format;
};

constexpr SFuzzSaveFile kFuzzSaveFiles[] = {
    {CGame::kProfileFile, CGame::kProfileFormat},
    {CLevelCatalogue::kProgressFile, CLevelCatalogue::kProgressFormat},
    {CGameSettings::kFileName, CGameSettings::kFileFormat},
    {CGame::kStatisticsFile, CGame::kStatisticsFormat},
    {CWeaponUpgrades::kFileName, CWeaponUpgrades::kFileFormat},
    {CConsumableInventory::kFileName, CConsumableInventory::kFileFormat},
    {CGame::kCheckpointFile, CGame::kCheckpointFormat},
};

// The engine device, cipher, game and level that the readers need, made once. Saves are never written:
// the low-disk flag stays up, so a reader that writes after a refusal writes nothing.
struct SFuzzSaveWorld {
    SFuzzSaveWorld() : device(new tests::MemoryFileDevice) {
        cipher.Init(*ParseSaveSealKey(tools::kSampleSaveSealKey));
        SetEngineDevice(device);
        SetLowDiskCheckDone(false);
        SetProfileActive(true);
        game = GetGame();
    }

    vantor::Ptr<tests::MemoryFileDevice> device;
    CSaveCipher cipher;
    CGame* game = nullptr;
    CLevel level;
    CLevelCatalogue catalogue;
};

SFuzzSaveWorld& FuzzSaveWorld() {
    static SFuzzSaveWorld* world = new SFuzzSaveWorld;
    return *world;
}

// The container of a save: its format, the sealed length and the sealed stream.
std::string SealFuzzSave(const SFuzzSaveWorld& world, int32_t format, const uint8_t* data, std::size_t size) {
    CDataStream stream(static_cast<int>(size) + 16);
    stream.WriteBytes(data, static_cast<int>(size));
    world.cipher.SealStream(stream);
    std::string file(8, '\0');
    for (int byte = 0; byte < 4; ++byte) {
        file[byte] = static_cast<char>(static_cast<uint32_t>(format) >> (8 * byte));
        file[4 + byte] = static_cast<char>(static_cast<uint32_t>(stream.GetSize()) >> (8 * byte));
    }
    return file.append(stream.GetData(), static_cast<std::size_t>(stream.GetSize()));
}

bool IsFuzzListIndex(int32_t index, std::size_t count) {
    return index == 0 || (index > 0 && static_cast<std::size_t>(index) < count);
}

} // namespace

int FuzzSaveReaders(const uint8_t* data, std::size_t size) {
    if (size > 4096) {
        return 0;
    }
    SFuzzSaveWorld& world = FuzzSaveWorld();
    auto& files = world.device->files->files;
    files.clear();
    for (const SFuzzSaveFile& save : kFuzzSaveFiles) {
        files[save.path] = SealFuzzSave(world, save.format, data, size);
    }

    vantor::core::stringc name;
    int32_t value = 0;
    ReadProfileHeader(name, value);
    world.game->LoadProfile();
    world.catalogue.LoadProgress();

    CGameSettings& settings = world.game->GetSettings();
    if (settings.Load()) {
        RequireProperty(settings.orientation == 1 || settings.orientation == 3, "a taken orientation is 1 or 3");
        RequireProperty(settings.sfxVolume >= 0.0f && settings.sfxVolume <= 1.0f, "a taken volume is 0 to 1");
        RequireProperty(IsFuzzListIndex(settings.currentPreset, settings.weaponPresets.size()),
                        "a taken preset index names a preset");
        RequireProperty(IsFuzzListIndex(settings.currentSkin, settings.skinColors.size()),
                        "a taken skin index names a colour");
    }
    if (world.game->LoadStatistics()) {
        RequireProperty(world.game->GetPlayTimeSinceReport() >= 0, "a taken play time is not negative");
    }
    CWeaponUpgrades* upgrades = world.game->GetWeaponUpgrades();
    if (upgrades->LoadFile(0)) {
        RequireProperty(upgrades->GetCredits() >= 0, "taken credits are not negative");
        RequireProperty(upgrades->GetEarned() >= 0, "taken earned credits are not negative");
        for (const CWeaponUpgrades::LevelUpgradeObjectsInfo& entry : upgrades->GetLevelStates()) {
            RequireProperty(entry.objectIds.size() == entry.flags.size(), "every pick-up id has its flags");
        }
    }
    CConsumableInventory consumables;
    if (consumables.Load()) {
        for (int32_t kind = 0; kind < CConsumableInventory::kKindCount; ++kind) {
            RequireProperty(consumables.GetCount(kind) >= 0, "a taken count is not negative");
        }
    }
    world.game->ClearCheckpointStream();
    world.game->LoadCheckpoint(false);
    world.game->GetCheckpointLevel();

    const vantor::Ptr<vantor::io::IReadFile> layout =
        vantor::io::createMemoryReadFile(data, static_cast<int32_t>(size), CGame::kLayoutFile, false);
    world.level.LoadHudLayout(*layout);
    return 0;
}
