/*
 * Moves the player's options between memory and a save file that is one flat run of fields without
 * names or tags. WriteStream and ReadStoredSettings must therefore list the same fields in the
 * same order, and a field added to one belongs at the same place in the other. Load reads into a
 * temporary SStoredSettings, has it checked whole, then copies it into the object and hands some
 * values on to the multiplayer manager and the game. Save first collects the values those two own.
 * The object also serves as the sound manager's source of volumes while it exists.
 */
#include "Screens/CGameSettings.h"

#include "Data/CDataStream.h"
#include "Device/DeviceInfo.h"
#include "Game/CGame.h"
#include "Game/GameLanguages.h"
#include "Multiplayer/GameMpManager.h"
#include "Save/SaveFileContainer.h"
#include "Save/SaveFileKeeper.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>

CGameSettings* CGameSettings::s_instance = nullptr;

namespace {

// Counting four bytes for an int or float and one for a flag, the default settings take 190 bytes:
// 102 of single fields and counts, 40 for one preset and 48 for twelve colours.
constexpr int kSettingsSaveCapacity = 1024;

// Any nonzero byte counts as true, so a flag can never be the reason a file is refused.
bool ReadFlag(CDataStream& stream) {
    return stream.ReadByte() != 0;
}

// The preset as the device's memory holds it: nine little-endian ints, the jetpack byte, zero padding.
void WritePreset(CDataStream& stream, const WeaponSettings& preset) {
    // Zero-filled first, so that bytes 37 to 39, which nothing below sets, go out as zeros and
    // equal presets give equal bytes.
    unsigned char bytes[CGameSettings::kWeaponSettingsBytes] = {};
    const std::array<int32_t, 9> values = preset.Values();
    // Copies the ints in the machine's own byte order into bytes 0 to 35, which gives the file's
    // little-endian form only on a little-endian processor.
    std::memcpy(bytes, values.data(), sizeof values);
    bytes[sizeof values] = preset.jetpack;
    stream.WriteBytes(bytes, sizeof bytes);
}

WeaponSettings ReadPreset(CDataStream& stream) {
    unsigned char bytes[CGameSettings::kWeaponSettingsBytes] = {};
    // Takes all 40 bytes, padding included, so that the next read starts exactly at the next
    // preset.
    stream.ReadBytes(bytes, sizeof bytes);
    int32_t values[9];
    std::memcpy(values, bytes, sizeof values);
    WeaponSettings preset;
    // The positions must mirror WeaponSettings::Values(), which WritePreset uses; a slot moved in
    // one place only would swap loadout parts on loading.
    preset.primaryWeapon = values[0];
    preset.primaryAddOn1 = values[1];
    preset.primaryAddOn2 = values[2];
    preset.secondaryWeapon = values[3];
    preset.secondaryAddOn1 = values[4];
    preset.secondaryAddOn2 = values[5];
    preset.item = values[6];
    preset.perk1 = values[7];
    preset.perk2 = values[8];
    // Kept as the raw byte rather than turned into a flag, so that IsPresetInRange can still
    // refuse a value above 1.
    preset.jetpack = bytes[sizeof values];
    return preset;
}

// The file holds R, G, B, A from the top byte down; memory holds A, R, G, B.
uint32_t RgbaToArgb(uint32_t rgba) {
    // 0x11223344 (R 11, G 22, B 33, A 44) becomes 0x00112233 | 0x44000000 = 0x44112233. The type
    // must stay unsigned so that the right shift brings in zeros.
    return (rgba >> 8) | (rgba << 24);
}

// The exact inverse of RgbaToArgb: 0x44112233 goes back to 0x11223344.
uint32_t ArgbToRgba(uint32_t argb) {
    return (argb << 8) | (argb >> 24);
}

// Everything the settings file holds, in the file's order of fields.
struct SStoredSettings {
    // The zeros here are only placeholders until the read; the defaults a player starts with are
    // the member initialisers of CGameSettings.
    int32_t orientation = 0;
    bool invulnerable = false;
    bool allWeapons = false;
    bool powersUnlocked = false;
    bool infiniteAmmo = false;
    int32_t controlScheme = 0;
    int32_t aimAssist = 0;
    int32_t mpOption = 0;
    bool gameSound = false;
    float sfxVolume = 0.0f;
    float musicVolume = 0.0f;
    float voiceChatVolume = 0.0f;
    bool autoLeveling = false;
    bool motionFlag = false;
    int32_t spareInts[3] = {};
    bool leftHanded = false;
    bool invertY = false;
    float controlSensitivity = 0.0f;
    int32_t difficulty = 0;
    bool hardDifficultyUnlocked = false;
    // CGameSettings has no member for the language or for globalOption below: Load passes both to
    // the game, and WriteStream asks the game for them.
    int32_t language = 0;
    bool compass = false;
    bool spareFlag3 = false;
    bool useGyro = false;
    bool metricUnits = false;
    bool spareFlag4 = false;
    bool globalOption = false;
    float gameSpeed = 0.0f;
    float spareFloat = 0.0f;
    std::vector<WeaponSettings> weaponPresets;
    int32_t currentPreset = 0;
    int32_t selectedKillSignature = 0;
    int32_t profileOption = 0;
    std::vector<uint32_t> skinColors;
    int32_t currentSkin = 0;
    bool autoSwitchWeapon = false;
    bool pushNotifications = false;
};

// NaN fails both comparisons and is refused too.
bool IsSettingsVolume(float volume) {
    return volume >= 0.0f && volume <= 1.0f;
}

// An index into a list of the count, or 0 while the list is empty.
bool IsSettingsListIndex(int32_t index, std::size_t count) {
    // With three entries 0 to 2 pass, while 3 and -1 fail. The sign is tested before the cast,
    // which would turn a negative index into a huge one.
    return index == 0 || (index > 0 && static_cast<std::size_t>(index) < count);
}

// Only negative indices are refused; no upper limit is applied, so passing this check does not
// prove that an index names an existing item.
bool IsPresetInRange(const WeaponSettings& preset) {
    const std::array<int32_t, 9> indices = preset.Values();
    return std::all_of(std::begin(indices), std::end(indices), [](int32_t index) { return index >= 0; }) &&
           preset.jetpack <= 1;
}

// Reads the settings file's fields in their order and checks each against its range: null when the file
// is taken, else why it is refused. The two values the file mends as it reads (a multiplayer option of 2
// or more reads as 1, a negative kill signature as 0) and a negative preset count (no presets) are
// taken as the file's format has them.
const char* ReadStoredSettings(CDataStream& stream, SStoredSettings& stored) {
    stored.orientation = stream.ReadInt();
    stored.invulnerable = ReadFlag(stream);
    stored.allWeapons = ReadFlag(stream);
    stored.powersUnlocked = ReadFlag(stream);
    stored.infiniteAmmo = ReadFlag(stream);
    stored.controlScheme = stream.ReadInt();
    stored.aimAssist = stream.ReadInt();
    stored.mpOption = std::min(stream.ReadInt(), 1);
    stored.gameSound = ReadFlag(stream);
    stored.sfxVolume = stream.ReadFloat();
    stored.musicVolume = stream.ReadFloat();
    stored.voiceChatVolume = stream.ReadFloat();
    stored.autoLeveling = ReadFlag(stream);
    stored.motionFlag = ReadFlag(stream);
    for (int32_t& spare : stored.spareInts) {
        spare = stream.ReadInt();
    }
    stored.leftHanded = ReadFlag(stream);
    stored.invertY = ReadFlag(stream);
    stored.controlSensitivity = stream.ReadFloat();
    stored.difficulty = stream.ReadInt();
    stored.hardDifficultyUnlocked = ReadFlag(stream);
    stored.language = stream.ReadInt();
    stored.compass = ReadFlag(stream);
    stored.spareFlag3 = ReadFlag(stream);
    stored.useGyro = ReadFlag(stream);
    stored.metricUnits = ReadFlag(stream);
    stored.spareFlag4 = ReadFlag(stream);
    stored.globalOption = ReadFlag(stream);
    stored.gameSpeed = stream.ReadFloat();
    stored.spareFloat = stream.ReadFloat();
    const int32_t presetCount = stream.ReadInt();
    // Checked before the loop, so that a damaged count cannot make the list grow far beyond the
    // file. The product needs 64 bits: 60,000,000 presets would be 2,400,000,000 bytes, more than
    // an int32_t holds.
    if (int64_t{presetCount} * CGameSettings::kWeaponSettingsBytes > stream.GetSize() - stream.GetPosition()) {
        return "its presets are cut short";
    }
    stored.weaponPresets.clear();
    for (int32_t preset = 0; preset < presetCount; ++preset) {
        stored.weaponPresets.push_back(ReadPreset(stream));
    }
    stored.currentPreset = stream.ReadInt();
    stored.selectedKillSignature = std::max(stream.ReadInt(), 0);
    stored.profileOption = stream.ReadInt();
    const int colorCount = stream.ReadCount(4);
    stored.skinColors.assign(static_cast<size_t>(colorCount), 0u);
    for (uint32_t& color : stored.skinColors) {
        color = RgbaToArgb(static_cast<uint32_t>(stream.ReadInt()));
    }
    stored.currentSkin = stream.ReadInt();
    stored.autoSwitchWeapon = ReadFlag(stream);
    stored.pushNotifications = ReadFlag(stream);

    // The single reads above are not checked one by one, so this test must come before the range
    // checks; otherwise a short file would be judged by values it never held.
    if (stream.HasOverrun()) {
        return "its settings are cut short";
    }
    if (stored.orientation != 1 && stored.orientation != 3) {
        return "its screen orientation is out of range";
    }
    if (stored.controlScheme < 0 || stored.controlScheme > CGameSettings::kLastControlScheme) {
        return "its control scheme is out of range";
    }
    if (stored.aimAssist != 0 && stored.aimAssist != 1) {
        return "its aim assistance is out of range";
    }
    if (!IsSettingsVolume(stored.sfxVolume) || !IsSettingsVolume(stored.musicVolume) ||
        !IsSettingsVolume(stored.voiceChatVolume)) {
        return "a volume is out of range";
    }
    if (!std::isfinite(stored.controlSensitivity)) {
        return "its control sensitivity is not a number";
    }
    if (stored.difficulty < 0 || stored.difficulty >= CGameSettings::kDifficultyCount) {
        return "its difficulty is out of range";
    }
    // The "not chosen" value has to pass, because WriteStream stores it when there is no game to
    // ask.
    if ((stored.language < 0 || stored.language >= kLanguageCount) && stored.language != CGame::kLanguageNotChosen) {
        return "its language is out of range";
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative speeds;
    // the second test catches infinity. The speed multiplies every frame interval, so zero would
    // stop game time.
    if (!(stored.gameSpeed > 0.0f) || !std::isfinite(stored.gameSpeed)) {
        return "its game speed is out of range";
    }
    if (!std::all_of(stored.weaponPresets.begin(), stored.weaponPresets.end(), IsPresetInRange)) {
        return "a weapon preset is out of range";
    }
    if (!IsSettingsListIndex(stored.currentPreset, stored.weaponPresets.size())) {
        return "its current preset is out of range";
    }
    if (!IsSettingsListIndex(stored.currentSkin, stored.skinColors.size())) {
        return "its current skin is out of range";
    }
    return nullptr;
}

} // namespace

CGameSettings::CGameSettings() {
    s_instance = this;
    CSoundManager::SetVolumes(this);
}

// Unregisters only if this object is still the current one, so destroying an older instance leaves
// a newer one in place.
CGameSettings::~CGameSettings() {
    if (s_instance == this) {
        s_instance = nullptr;
        CSoundManager::SetVolumes(nullptr);
    }
}

// The count is tested before the cast, since a negative one would become an enormous size. The
// current index returns to 0 because the old one could lie past the end of the new list.
void CGameSettings::ResetWeaponSettings(int count) {
    weaponPresets.assign(count > 0 ? static_cast<size_t>(count) : 0u, WeaponSettings{});
    currentPreset = 0;
}

// Answers 0 when the index names no entry, as with an empty list, where currentSkin may still be
// 0.
uint32_t CGameSettings::GetCurrentSkinColor() const {
    return currentSkin >= 0 && static_cast<size_t>(currentSkin) < skinColors.size()
               ? skinColors[static_cast<size_t>(currentSkin)]
               : 0u;
}

// Groups 48 and 204 share one stored volume, so the later call wins. Other groups store nothing,
// yet their gain is still passed on. Keep volume within 0 to 1: a saved value outside that range
// gets the whole file refused at the next load.
void CGameSettings::SetGroupVolume(int group, float volume, int fadeMs) {
    if (group == 2) {
        musicVolume = volume;
    } else if (group == 48 || group == 204) {
        sfxVolume = volume;
    }
    if (CSoundManager* sound = CSoundManager::Get()) {
        // The fade is handed over in seconds: 250 ms becomes 0.25.
        sound->SetGroupGain(group, volume, static_cast<float>(fadeMs) / 1000.0f);
    }
}

bool CGameSettings::Load() {
    // Read whole and checked before anything changes: a refused file leaves every value as it was.
    SStoredSettings stored;
    const auto readStored = [&stored](CDataStream& read) { return ReadStoredSettings(read, stored); };
    CDataStream stream(kSettingsSaveCapacity);
    // Returning here, before the first assignment below, is what keeps the old values after a
    // failed load.
    if (!LoadSaveFile(kFileName, kFileFormat, stream, readStored)) {
        return false;
    }
    orientation = stored.orientation;
    invulnerable = stored.invulnerable;
    allWeapons = stored.allWeapons;
    powersUnlocked = stored.powersUnlocked;
    infiniteAmmo = stored.infiniteAmmo;
    controlScheme = stored.controlScheme;
    aimAssist = stored.aimAssist;
    mpOption = stored.mpOption;
    gameSound = stored.gameSound;
    sfxVolume = stored.sfxVolume;
    musicVolume = stored.musicVolume;
    voiceChatVolume = stored.voiceChatVolume;
    autoLeveling = stored.autoLeveling;
    motionFlag = stored.motionFlag;
    spareInt1 = stored.spareInts[0];
    spareInt2 = stored.spareInts[1];
    spareInt3 = stored.spareInts[2];
    leftHanded = stored.leftHanded;
    invertY = stored.invertY;
    controlSensitivity = stored.controlSensitivity;
    difficulty = stored.difficulty;
    hardDifficultyUnlocked = stored.hardDifficultyUnlocked;
    compass = stored.compass;
    spareFlag3 = stored.spareFlag3;
    useGyro = stored.useGyro;
    metricUnits = stored.metricUnits;
    spareFlag4 = stored.spareFlag4;
    gameSpeed = stored.gameSpeed;
    spareFloat = stored.spareFloat;
    weaponPresets = std::move(stored.weaponPresets);
    currentPreset = stored.currentPreset;
    selectedKillSignature = stored.selectedKillSignature;
    profileOption = stored.profileOption;
    skinColors = std::move(stored.skinColors);
    currentSkin = stored.currentSkin;
    autoSwitchWeapon = stored.autoSwitchWeapon;
    pushNotifications = stored.pushNotifications;

    // The multiplayer manager may not exist yet; the two members then keep the loaded values, and
    // Save writes them back unchanged.
    if (GameMpManager* multiplayer = GameMpManager::Get()) {
        multiplayer->SetSelectedKillSignature(selectedKillSignature);
        multiplayer->SetProfileOption(profileOption);
    }
    if (CGame* game = GetGameIfCreated()) {
        game->SetLanguage(stored.language);
        game->SetGlobalOption(stored.globalOption);
        game->ApplyControlsLayout();
        // On an iPad the loaded orientation is still kept in the member and saved again, just not
        // applied.
        if (!IsIPadScreen()) {
            game->SetOrientation(orientation);
        }
    }
    return true;
}

bool CGameSettings::Save() {
    // While the manager exists its values are the current ones; without this step Save would write
    // back what was last loaded.
    if (const GameMpManager* multiplayer = GameMpManager::Get()) {
        selectedKillSignature = multiplayer->GetSelectedKillSignature();
        profileOption = multiplayer->GetProfileOption();
    }
    CDataStream stream(kSettingsSaveCapacity);
    WriteStream(stream);
    return WriteSaveFile(kFileName, kFileFormat, stream);
}

void CGameSettings::WriteStream(CDataStream& stream) const {
    const CGame* game = GetGameIfCreated();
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
    // The count goes before its entries because the reader needs it to know how many follow; the
    // same holds for the skin colours below.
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
}
