#pragma once

#include "Sound/CSoundManager.h"

#include <array>
#include <cstdint>
#include <vector>

class CDataStream;

// One multiplayer loadout preset: nine indices plus one (0 = none) and the jetpack flag, 40 bytes as
// the device keeps them in memory (little-endian, three zero bytes of padding at the end).
struct WeaponSettings {
    int32_t primaryWeapon = 1;
    int32_t primaryAddOn1 = 0;
    int32_t primaryAddOn2 = 0;
    int32_t secondaryWeapon = 1;
    int32_t secondaryAddOn1 = 0;
    int32_t secondaryAddOn2 = 0;
    int32_t item = 0;
    int32_t perk1 = 0;
    int32_t perk2 = 0;
    uint8_t jetpack = 0;

    // The nine ints in their stored order (the loadout's slots).
    std::array<int32_t, 9> Values() const {
        return {primaryWeapon,   primaryAddOn1,   primaryAddOn2, secondaryWeapon, secondaryAddOn1,
                secondaryAddOn2, item,            perk1,         perk2};
    }
};

// The player's options, kept in "../Documents/a4.dat" (save container of format 41). The application
// object makes the one instance, which Get() answers while it exists. Fields marked "not saved" return
// to their defaults at every start.
class CGameSettings : public ISoundVolumes {
public:
    static constexpr const char* kFileName = "../Documents/a4.dat";
    static constexpr int32_t kFileFormat = 41;
    static constexpr int kWeaponSettingsBytes = 40;
    static constexpr int kDefaultSkinColorCount = 12;
    // The touch control schemes are 0 to 5, the campaign difficulties 0 to 2.
    static constexpr int32_t kLastControlScheme = 5;
    static constexpr int32_t kDifficultyCount = 3;

    CGameSettings();
    CGameSettings(const CGameSettings&) = delete;
    CGameSettings& operator=(const CGameSettings&) = delete;
    ~CGameSettings() override;

    static CGameSettings* Get() { return s_instance; }

    // Reads the file; false (every value as it was) when it cannot be read or a value in it is out of its
    // range (the file is then refused as a damaged one: logged and kept aside). A file taken re-applies the
    // controls layout of a running level, then (except on an iPad's screen) the orientation.
    bool Load();
    // Writes the file; true when it was written.
    bool Save();
    // The file's stream: every saved field in the file's order.
    void WriteStream(CDataStream& stream) const;
    // count default presets (none for 0 or less), the first one current.
    void ResetWeaponSettings(int count);
    uint32_t GetCurrentSkinColor() const;
    // Stores the volume of a sound group (2 music, 48 and 204 effects) and hands it to the sound manager.
    void SetGroupVolume(int group, float volume, int fadeMs);
    // The volumes sound is switched back on with.
    float GetEffectsVolume() const override { return sfxVolume; }
    float GetMusicVolume() const override { return musicVolume; }

    // 1 rotated 90 degrees, 3 rotated 270 degrees.
    int32_t orientation = 3;
    bool invulnerable = false;
    bool allWeapons = false;
    bool powersUnlocked = false;
    bool infiniteAmmo = false;
    bool ignoredByEnemies = false; // not saved
    int32_t controlScheme = 5;
    int32_t aimAssist = 1;
    // In multiplayer used in place of an object template's own value; 2 or more reads back as 1.
    int32_t mpOption = 1;
    bool autoLeveling = false;
    bool motionFlag = false;
    bool spareFlag2 = false; // not saved
    bool autoSwitchWeapon = true;
    // Multiplies every measured frame interval.
    float gameSpeed = 1.0f;
    float spareFloat = 5.0f;
    float sfxVolume = 0.75f;
    float musicVolume = 0.45f;
    float voiceChatVolume = 0.75f;
    float masterVolume = 1.0f; // not saved
    int32_t spareInt1 = 0;
    int32_t spareInt2 = 0;
    int32_t spareInt3 = 0;
    bool leftHanded = false;
    bool invertY = false;
    float controlSensitivity = 1.0f;
    int32_t difficulty = 0;
    bool hardDifficultyUnlocked = false;
    bool compass = false;
    bool spareFlag3 = false;
    bool useGyro = false;
    float spareFloat2 = 90.0f; // not saved
    bool metricUnits = true;
    bool gameSound = true;
    bool spareFlag4 = true;
    bool pushNotifications = true;
    bool spareFlag5 = true; // not saved
    std::vector<WeaponSettings> weaponPresets{WeaponSettings{}};
    int32_t currentPreset = 0;
    // ARGB.
    std::vector<uint32_t> skinColors = std::vector<uint32_t>(kDefaultSkinColorCount, 0u);
    int32_t currentSkin = 0;

    // Travel in the file for their owners when those do not exist yet.
    int32_t selectedKillSignature = 0;
    int32_t profileOption = 0;

private:
    static CGameSettings* s_instance;
};
