#include "Screens/CGameSettings.h"

#include "Data/CDataStream.h"
#include "Device/DeviceInfo.h"
#include "Game/CGame.h"
#include "Multiplayer/GameMpManager.h"
#include "Save/SaveFileContainer.h"
#include "Save/SaveFileKeeper.h"
#include "Sound/CSoundManager.h"

#include <cstring>

CGameSettings* CGameSettings::s_instance = nullptr;

namespace {

constexpr int kSaveCapacity = 1024;

bool ReadFlag(CDataStream& stream) {
    return stream.ReadByte() != 0;
}

// The preset as the device's memory holds it: nine little-endian ints, the jetpack byte, zero padding.
void WritePreset(CDataStream& stream, const WeaponSettings& preset) {
    unsigned char bytes[CGameSettings::kWeaponSettingsBytes] = {};
    const int32_t values[9] = {preset.primaryWeapon,
                               preset.primaryAddOn1,
                               preset.primaryAddOn2,
                               preset.secondaryWeapon,
                               preset.secondaryAddOn1,
                               preset.secondaryAddOn2,
                               preset.item,
                               preset.perk1,
                               preset.perk2};
    std::memcpy(bytes, values, sizeof values);
    bytes[sizeof values] = preset.jetpack;
    stream.WriteBytes(bytes, sizeof bytes);
}

WeaponSettings ReadPreset(CDataStream& stream) {
    unsigned char bytes[CGameSettings::kWeaponSettingsBytes] = {};
    stream.ReadBytes(bytes, sizeof bytes);
    int32_t values[9];
    std::memcpy(values, bytes, sizeof values);
    WeaponSettings preset;
    preset.primaryWeapon = values[0];
    preset.primaryAddOn1 = values[1];
    preset.primaryAddOn2 = values[2];
    preset.secondaryWeapon = values[3];
    preset.secondaryAddOn1 = values[4];
    preset.secondaryAddOn2 = values[5];
    preset.item = values[6];
    preset.perk1 = values[7];
    preset.perk2 = values[8];
    preset.jetpack = bytes[sizeof values];
    return preset;
}

// The file holds R, G, B, A from the top byte down; memory holds A, R, G, B.
uint32_t RgbaToArgb(uint32_t rgba) {
    return (rgba >> 8) | (rgba << 24);
}

uint32_t ArgbToRgba(uint32_t argb) {
    return (argb << 8) | (argb >> 24);
}

} // namespace

CGameSettings::CGameSettings() {
    s_instance = this;
}

CGameSettings::~CGameSettings() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void CGameSettings::ResetWeaponSettings(int count) {
    weaponPresets.assign(count > 0 ? static_cast<size_t>(count) : 0u, WeaponSettings{});
    currentPreset = 0;
}

uint32_t CGameSettings::GetCurrentSkinColor() const {
    return currentSkin >= 0 && static_cast<size_t>(currentSkin) < skinColors.size()
               ? skinColors[static_cast<size_t>(currentSkin)]
               : 0u;
}

void CGameSettings::SetGroupVolume(int group, float volume, int fadeMs) {
    if (group == 2) {
        musicVolume = volume;
    } else if (group == 48 || group == 204) {
        sfxVolume = volume;
    }
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->SetGroupGain(group, volume, fadeMs);
    }
}

bool CGameSettings::Load() {
    CDataStream stream(kSaveCapacity);
    if (!LoadSaveFile(kFileName, kFileFormat, stream)) {
        return false;
    }
    CGame* game = GetGameIfCreated();
    orientation = stream.ReadInt();
    invulnerable = ReadFlag(stream);
    allWeapons = ReadFlag(stream);
    powersUnlocked = ReadFlag(stream);
    infiniteAmmo = ReadFlag(stream);
    controlScheme = stream.ReadInt();
    aimAssist = stream.ReadInt();
    mpOption = stream.ReadInt();
    if (mpOption >= 2) {
        mpOption = 1;
    }
    gameSound = ReadFlag(stream);
    sfxVolume = stream.ReadFloat();
    musicVolume = stream.ReadFloat();
    voiceChatVolume = stream.ReadFloat();
    autoLeveling = ReadFlag(stream);
    motionFlag = ReadFlag(stream);
    spareInt1 = stream.ReadInt();
    spareInt2 = stream.ReadInt();
    spareInt3 = stream.ReadInt();
    leftHanded = ReadFlag(stream);
    invertY = ReadFlag(stream);
    controlSensitivity = stream.ReadFloat();
    difficulty = stream.ReadInt();
    hardDifficultyUnlocked = ReadFlag(stream);
    const int32_t language = stream.ReadInt();
    compass = ReadFlag(stream);
    spareFlag3 = ReadFlag(stream);
    useGyro = ReadFlag(stream);
    metricUnits = ReadFlag(stream);
    spareFlag4 = ReadFlag(stream);
    const bool globalOption = ReadFlag(stream);
    gameSpeed = stream.ReadFloat();
    spareFloat = stream.ReadFloat();
    const int presetCount = stream.ReadCount(kWeaponSettingsBytes);
    weaponPresets.clear();
    for (int preset = 0; preset < presetCount; ++preset) {
        weaponPresets.push_back(ReadPreset(stream));
    }
    currentPreset = stream.ReadInt();
    selectedKillSignature = stream.ReadInt();
    if (selectedKillSignature < 0) {
        selectedKillSignature = 0;
    }
    profileOption = stream.ReadInt();
    const int colorCount = stream.ReadCount(4);
    skinColors.assign(static_cast<size_t>(colorCount), 0u);
    for (uint32_t& color : skinColors) {
        color = RgbaToArgb(static_cast<uint32_t>(stream.ReadInt()));
    }
    currentSkin = stream.ReadInt();
    autoSwitchWeapon = ReadFlag(stream);
    pushNotifications = ReadFlag(stream);

    if (GameMpManager* multiplayer = GameMpManager::Get()) {
        multiplayer->SetSelectedKillSignature(selectedKillSignature);
        multiplayer->SetProfileOption(profileOption);
    }
    if (game != nullptr) {
        game->SetLanguage(language);
        game->SetGlobalOption(globalOption);
        if (!IsIPadScreen()) {
            game->SetOrientation(orientation);
        }
    }
    return true;
}

bool CGameSettings::Save() {
    const CGame* game = GetGameIfCreated();
    if (const GameMpManager* multiplayer = GameMpManager::Get()) {
        selectedKillSignature = multiplayer->GetSelectedKillSignature();
        profileOption = multiplayer->GetProfileOption();
    }
    CDataStream stream(kSaveCapacity);
    stream.WriteInt(orientation);
    stream.WriteBool(invulnerable);
    stream.WriteBool(allWeapons);
    stream.WriteBool(powersUnlocked);
    stream.WriteBool(infiniteAmmo);
    stream.WriteInt(controlScheme);
    stream.WriteInt(aimAssist);
    stream.WriteInt(mpOption);
    stream.WriteBool(gameSound);
    stream.WriteFloat(sfxVolume);
    stream.WriteFloat(musicVolume);
    stream.WriteFloat(voiceChatVolume);
    stream.WriteBool(autoLeveling);
    stream.WriteBool(motionFlag);
    stream.WriteInt(spareInt1);
    stream.WriteInt(spareInt2);
    stream.WriteInt(spareInt3);
    stream.WriteBool(leftHanded);
    stream.WriteBool(invertY);
    stream.WriteFloat(controlSensitivity);
    stream.WriteInt(difficulty);
    stream.WriteBool(hardDifficultyUnlocked);
    stream.WriteInt(game != nullptr ? game->GetLanguage() : CGame::kLanguageNotChosen);
    stream.WriteBool(compass);
    stream.WriteBool(spareFlag3);
    stream.WriteBool(useGyro);
    stream.WriteBool(metricUnits);
    stream.WriteBool(spareFlag4);
    stream.WriteBool(game != nullptr && game->GetGlobalOption());
    stream.WriteFloat(gameSpeed);
    stream.WriteFloat(spareFloat);
    stream.WriteCount(static_cast<int>(weaponPresets.size()));
    for (const WeaponSettings& preset : weaponPresets) {
        WritePreset(stream, preset);
    }
    stream.WriteInt(currentPreset);
    stream.WriteInt(selectedKillSignature);
    stream.WriteInt(profileOption);
    stream.WriteCount(static_cast<int>(skinColors.size()));
    for (const uint32_t color : skinColors) {
        stream.WriteInt(static_cast<int>(ArgbToRgba(color)));
    }
    stream.WriteInt(currentSkin);
    stream.WriteBool(autoSwitchWeapon);
    stream.WriteBool(pushNotifications);
    return WriteSaveFile(kFileName, kFileFormat, stream);
}
