// Writes the seed corpus of the game-object fuzz target into the folder given as the argument:
// the save records of the fuzz object with and without its transform.
#include "GameObjectStateFuzzObject.h"
#include "WriteSeed.h"

#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"

#include <string>

namespace {

bool WriteObjectRecordSeed(const std::filesystem::path& folder, const char* name, bool savesTransform) {
    GlobalEventManager global;
    CLevel level;
    CZone zone;
    zone.SetId(4);
    auto object = MakeFuzzObject(savesTransform);
    object->SetZone(&zone);
    object->SetActive(true);
    CDataStream stream(256);
    stream.WriteByte(savesTransform ? 1 : 0); // the fuzz target's selector byte
    object->SaveState(stream);
    object->SetZone(nullptr);
    return fuzzseeds::WriteSeed(folder, name,
                                std::string(stream.GetData(), static_cast<std::size_t>(stream.GetSize())));
}

// The weapon manager's record as it starts, and with the second weapon taken and its reserve spent.
bool WriteWeaponsRecordSeed(const std::filesystem::path& folder, const char* name, bool spent) {
    GlobalEventManager global;
    CLevel level;
    FuzzWeapons weapons = MakeFuzzWeapons(level);
    if (spent) {
        weapons.manager->SetWeaponAvailable(1, false);
        weapons.manager->GetInventory()[1].weapon->SetReserve(0, 0);
    }
    CDataStream stream(256);
    stream.WriteByte(2); // the fuzz target's selector byte
    weapons.manager->SaveState(stream);
    weapons.manager.reset();
    level.SetObjectManager(nullptr);
    return fuzzseeds::WriteSeed(folder, name,
                                std::string(stream.GetData(), static_cast<std::size_t>(stream.GetSize())));
}

// The special powers' record: grenades taken, the last power locked and the mine selected.
bool WritePowersRecordSeed(const std::filesystem::path& folder, const char* name) {
    GlobalEventManager global;
    CLevel level;
    FuzzWeapons weapons = MakeFuzzWeapons(level);
    weapons.powers->AddItems(0, 2);
    weapons.powers->LockPower(2);
    weapons.powers->SelectItem(1);
    CDataStream stream(256);
    stream.WriteByte(4); // the fuzz target's selector byte
    weapons.powers->SaveState(stream);
    weapons.powers.reset();
    weapons.manager.reset();
    level.SetObjectManager(nullptr);
    return fuzzseeds::WriteSeed(folder, name,
                                std::string(stream.GetData(), static_cast<std::size_t>(stream.GetSize())));
}

// The local player's record with a checkpoint spawn point, sprint off and both jump values.
bool WritePlayerRecordSeed(const std::filesystem::path& folder, const char* name) {
    GlobalEventManager global;
    CLevel level;
    level.SetCheckpointNumber(12);
    auto player = MakeFuzzPlayer();
    auto* behaviour = static_cast<PlayerComponent*>(player->GetComponent(COMPONENT_PLAYER));
    behaviour->SetSprintAllowed(false);
    behaviour->SetJumpLimit(3.0f);
    behaviour->SetJumpDamageFactor(0.5f);
    CDataStream stream(256);
    stream.WriteByte(8); // the fuzz target's selector byte
    player->SaveState(stream);
    return fuzzseeds::WriteSeed(folder, name,
                                std::string(stream.GetData(), static_cast<std::size_t>(stream.GetSize())));
}

} // namespace

bool WriteGameObjectStateSeeds(const std::filesystem::path& folder) {
    return WriteObjectRecordSeed(folder, "record_plain", false) &&
           WriteObjectRecordSeed(folder, "record_transform", true) &&
           WriteWeaponsRecordSeed(folder, "weapons_start", false) &&
           WriteWeaponsRecordSeed(folder, "weapons_spent", true) && WritePowersRecordSeed(folder, "powers_record") &&
           WritePlayerRecordSeed(folder, "player_record");
}
