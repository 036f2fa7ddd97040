/*
 * Backs the options screens with Lua commands that read and write the player's CGameSettings,
 * apply sound and language changes at once, and refresh widgets that depend on them. Plain fields
 * go through templates that take the field as a template argument; commands with side effects are
 * written out. Direct writes to a field change it in memory only, and saving is a separate step,
 * SaveSettings, which ChangeLanguage also performs itself. Likewise NextControlScheme and
 * PrevControlScheme only change the number, and RefreshControlScheme brings it to the screen.
 * Before the game object exists, settings getters answer false or 0.
 */
#include "Screens/MenuSettingsCommands.h"

#include "Game/CGame.h"
#include "Game/DeviceMotion.h"
#include "Game/GameFonts.h"
#include "Game/GameLanguages.h"
#include "IO/Network/WLan/Reachability.h"
#include "Menu/CMenuAnimatedButton.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuText.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CGameSettings.h"
#include "Screens/MenuCommandTable.h"
#include "Screens/MenuScriptArgs.h"
#include "Sound/CSoundManager.h"

#include <cstring>
#include <iterator>

// Named as well as unnamed: the helpers share a generated source with the other files of the game.
namespace settingscommands {
namespace {

// Sound group masks: everything but the music and the interface, the effects (two masks), the music.
constexpr int32_t kUnmuteAllMask = 206;
// The masks are sets of bits: kUnmuteAllMask, 206, is 204 plus 2, so it covers this mask and
// kMusicMask, while the 48 of kEffectsMask2 shares no bit with it.
constexpr int32_t kEffectsMask = 204;
constexpr int32_t kEffectsMask2 = 48;
constexpr int32_t kMusicMask = 2;

constexpr int32_t kOrientation90 = 1;
constexpr int32_t kOrientation270 = 3;

// The control schemes the options screen cycles through.
constexpr int32_t kSchemeSticks = 2;
constexpr int32_t kSchemePad = 4;
constexpr int32_t kSchemeSplit = 5;

// The "play more games" button and the first of its five state animations per language ("EN" and "RU" 20).
constexpr int32_t kPlayMoreGamesButton = 31087;
// Indexed by language number, so the order must follow the game's languages. Entry 2 is 35, which
// gives the button animations 35 to 39.
constexpr int32_t kPlayMoreGamesAnims[] = {20, 25, 35, 40, 30, 50, 60, 55, 45, 20};

// The controls screen: the picture of the scheme and its four texts.
constexpr int32_t kSchemePictureButton = 150591;
// The order is tied to SSchemeView::texts: the widget at one index gets the string at the same
// index. The ids are not ascending, and sorting them would mix up the texts.
constexpr int32_t kSchemeTexts[] = {150595, 150592, 150593, 150594};
struct SSchemeView {
    int32_t scheme;
    int32_t animation;
    int32_t texts[4];
};
// For kSchemePad the picture gets animation 210, and the widgets 150595, 150592, 150593 and 150594
// get the strings 399, 396, 397 and 395. A new scheme needs a row here as well as a place in the
// next and previous cycles.
constexpr SSchemeView kSchemeViews[] = {
    {kSchemeSplit, 211, {400, 396, 397, 395}},
    {kSchemePad, 210, {399, 396, 397, 395}},
    {kSchemeSticks, 212, {401, 396, 395, 397}},
};

CGameSettings* Settings() {
    CGame* game = GetGameIfCreated();
    return game != nullptr ? &game->GetSettings() : nullptr;
}

// A true answer also proves that the sound manager exists, and callers rely on that to use the
// pointer without a check of their own.
bool SoundHasMutedGroups(const CSoundManager* sound) {
    return sound != nullptr && sound->GetMutedGroups() != 0;
}

// --- Commands on one settings field -------------------------------------------------------------------------

template <bool CGameSettings::*Flag> int GetSettingsFlag(lua_State* state) {
    const CGameSettings* settings = Settings();
    lua_pushboolean(state, settings != nullptr && settings->*Flag ? 1 : 0);
    return 1;
}

// The member pointer is a template argument, so each field gets a plain function of its own whose
// address fits the command table. A missing script argument stores false.
template <bool CGameSettings::*Flag> int SetSettingsFlag(lua_State* state) {
    if (CGameSettings* settings = Settings()) {
        settings->*Flag = MenuFlagArg(state, 1);
    }
    return 0;
}

template <float CGameSettings::*Volume> int GetVolume(lua_State* state) {
    const CGameSettings* settings = Settings();
    lua_pushnumber(state, settings != nullptr ? settings->*Volume : 0.0f);
    return 1;
}

template <int32_t Orientation> int IsOrientation(lua_State* state) {
    const CGameSettings* settings = Settings();
    lua_pushboolean(state, settings != nullptr && settings->orientation == Orientation ? 1 : 0);
    return 1;
}

// --- Flags --------------------------------------------------------------------------------------------------

int CanUseGyro(lua_State* state) {
    lua_pushboolean(state, IsGyroAvailable() ? 1 : 0);
    return 1;
}

int SetUseGyro(lua_State* state) {
    const bool on = MenuFlagArg(state, 1);
    if (CMenuManager* menus = CMenuManager::Get()) {
        // The switch is held twice, in the match selection and in the settings, and each copy is
        // written if its owner exists. Menu_IsUsingGyro reads only the settings copy, so a change
        // to one alone would let them drift apart.
        menus->GetMatchSelection().useGyro = on;
    }
    if (CGameSettings* settings = Settings()) {
        settings->useGyro = on;
    }
    return 0;
}

int GetAimAssist(lua_State* state) {
    const CGameSettings* settings = Settings();
    // aimAssist is handled as a number rather than a bool, hence its own pair of commands: any
    // value but 0 reads as on, and the setter stores just 1 or 0.
    lua_pushboolean(state, settings != nullptr && settings->aimAssist != 0 ? 1 : 0);
    return 1;
}

int SetAimAssist(lua_State* state) {
    if (CGameSettings* settings = Settings()) {
        settings->aimAssist = MenuFlagArg(state, 1) ? 1 : 0;
    }
    return 0;
}

int SetOrientation(lua_State* state) {
    CGame* game = GetGameIfCreated();
    const int32_t degrees = MenuIntegerArg(state, 1);
    // Only 90 and 270 are acted on; 0, 180 or a missing argument keep the orientation. A fraction
    // is cut off first, so 90.7 counts as 90.
    if (game != nullptr && degrees == 90) {
        game->SetOrientation(kOrientation90);
    } else if (game != nullptr && degrees == 270) {
        game->SetOrientation(kOrientation270);
    }
    return 0;
}

int SaveSettings(lua_State* /*state*/) {
    if (CGameSettings* settings = Settings()) {
        settings->Save();
    }
    return 0;
}

// --- Sound --------------------------------------------------------------------------------------------------

int SetMasterVolume(lua_State* state) {
    const float volume = MenuNumberArg(state, 1);
    CSoundManager* sound = CSoundManager::Get();
    // A volume above 0 ends a mute, whereas 0 leaves muted groups as they are. The gameSound
    // setting is not consulted here, unlike in SetMusicVolume.
    if (SoundHasMutedGroups(sound) && volume > 0.0f) {
        sound->MuteGroups(false, kUnmuteAllMask);
    }
    if (CGameSettings* settings = Settings()) {
        settings->masterVolume = volume;
    }
    if (sound != nullptr) {
        sound->SetMasterGain(volume, 0.0f);
    }
    return 0;
}

int SetSfxVolume(lua_State* state) {
    const float volume = MenuNumberArg(state, 1);
    if (CGameSettings* settings = Settings()) {
        // The effects are spread over two masks, so both calls must carry the same volume. The
        // last argument is the fade, none here.
        settings->SetGroupVolume(kEffectsMask, volume, 0);
        settings->SetGroupVolume(kEffectsMask2, volume, 0);
    }
    return 0;
}

// The optional second argument is the fade in milliseconds, whole ones.
int SetMusicVolume(lua_State* state) {
    const float volume = MenuNumberArg(state, 1);
    const int32_t fadeMs = MenuIntegerArg(state, 2);
    CGameSettings* settings = Settings();
    CSoundManager* sound = CSoundManager::Get();
    if (settings == nullptr) {
        return 0;
    }
    // Music is released from a mute only when game sound is on and the volume is above 0. The
    // volume itself is set below in either case, which is why missing settings end the command
    // earlier.
    if (SoundHasMutedGroups(sound) && settings->gameSound && volume > 0.0f) {
        sound->MuteGroups(false, kMusicMask);
    }
    settings->SetGroupVolume(kMusicMask, volume, fadeMs);
    return 0;
}

int SetVoicechatVolume(lua_State* state) {
    MenuNumberArg(state, 1);
    return 0;
}

int SetGameSound(lua_State* state) {
    CGameSettings* settings = Settings();
    if (settings == nullptr) {
        return 0;
    }
    // Stored first, since the lines below read the field back. Switching off disables the sound
    // manager but leaves the mutes alone; switching on enables it and then unmutes the groups of
    // kUnmuteAllMask.
    settings->gameSound = MenuFlagArg(state, 1);
    CSoundManager* sound = CSoundManager::Get();
    if (sound != nullptr) {
        sound->SetEnabled(settings->gameSound);
    }
    if (SoundHasMutedGroups(sound) && settings->gameSound) {
        sound->MuteGroups(false, kUnmuteAllMask);
    }
    return 0;
}

// --- Language -----------------------------------------------------------------------------------------------

// The code is compared whole and case by case with the ten codes; any other keeps the language. Either way the
// settings are saved and the texts, fonts and ticker are loaded again in the language.
int ChangeLanguage(lua_State* state) {
    CGame* game = GetGameIfCreated();
    if (game == nullptr) {
        return 0;
    }
    const char* code = MenuTextArg(state, 1);
    // The loop counter is the language number itself. A missing code skips the loop and an unknown
    // one runs through it without a match; both still go on to the save and the reload.
    for (int32_t language = 0; code != nullptr && language < kLanguageCount; ++language) {
        if (std::strcmp(code, GetLanguageTextCode(language)) == 0) {
            game->SetLanguage(language);
            break;
        }
    }
    // None of the calls from here on is told the language, so they must come after SetLanguage to
    // work with the new choice.
    game->GetSettings().Save();
    game->LoadLanguageTable("MAIN", false, false);
    ReloadFontsForLanguage(false);
    if (GameMpManager* multiplayer = GameMpManager::Get()) {
        multiplayer->RebuildRotatingTexts();
    }
    return 0;
}

int IsCurrentLanguageAsian(lua_State* state) {
    const CGame* game = GetGameIfCreated();
    const int32_t language = game != nullptr ? game->GetLanguage() : -1;
    const bool asian = language == kLanguageJapanese || language == kLanguageKorean || language == kLanguageChinese;
    lua_pushboolean(state, asian ? 1 : 0);
    return 1;
}

int RefreshPlayMoreGamesLanguage(lua_State* /*state*/) {
    const CGame* game = GetGameIfCreated();
    auto* button = FindMenuWidget<CMenuAnimatedButton>(kPlayMoreGamesButton);
    if (game == nullptr || button == nullptr) {
        return 0;
    }
    const int32_t language = game->GetLanguage();
    // Guards the table read: a language number outside the ten entries falls back to the first
    // one, 20.
    const bool known = language >= 0 && language < static_cast<int32_t>(std::size(kPlayMoreGamesAnims));
    const int32_t first = known ? kPlayMoreGamesAnims[language] : kPlayMoreGamesAnims[0];
    button->SetStateAnimations(first, first + 1, first + 2, first + 3, first + 4);
    return 0;
}

// --- Control scheme -----------------------------------------------------------------------------------------

int NextControlScheme(lua_State* /*state*/) {
    if (CGameSettings* settings = Settings()) {
        const int32_t scheme = settings->controlScheme;
        // Steps from 2 to 4, from 4 to 5 and from 5 back to 2. A stored value outside these three,
        // say 0, lands on kSchemePad and is back in the cycle from then on.
        settings->controlScheme = scheme == kSchemeSplit ? kSchemeSticks
                                  : scheme == kSchemePad ? kSchemeSplit
                                                         : kSchemePad;
    }
    return 0;
}

int PrevControlScheme(lua_State* /*state*/) {
    if (CGameSettings* settings = Settings()) {
        const int32_t scheme = settings->controlScheme;
        // The same ring backwards, 5 to 4, 4 to 2 and 2 to 5, with the same landing on kSchemePad
        // for an unknown value.
        settings->controlScheme = scheme == kSchemeSticks ? kSchemeSplit
                                  : scheme == kSchemePad  ? kSchemeSticks
                                                          : kSchemePad;
    }
    return 0;
}

int RefreshControlScheme(lua_State* /*state*/) {
    const CGameSettings* settings = Settings();
    if (settings == nullptr) {
        return 0;
    }
    for (const SSchemeView& view : kSchemeViews) {
        // The scheme numbers in the table are distinct, so at most one row applies; with an
        // unknown scheme the picture and texts keep what they show.
        if (view.scheme != settings->controlScheme) {
            continue;
        }
        // Each widget is looked up by itself, so one that is missing or of another kind is skipped
        // while the rest are still updated.
        if (auto* picture = FindMenuWidget<CMenuAnimatedButton>(kSchemePictureButton)) {
            picture->SetAllAnimations(view.animation);
        }
        for (size_t text = 0; text < std::size(kSchemeTexts); ++text) {
            if (auto* widget = FindMenuWidget<CMenuText>(kSchemeTexts[text])) {
                widget->SetStringId(view.texts[text]);
            }
        }
    }
    return 0;
}

// --- Network ------------------------------------------------------------------------------------------------

int IsWLanEnabled(lua_State* state) {
    lua_pushboolean(state, IsWiFiConnected() ? 1 : 0);
    return 1;
}

int IsInternetAvailable(lua_State* state) {
    // A Wi-Fi connection settles the answer at once; reachability is asked only without one.
    lua_pushboolean(state, IsWiFiConnected() || IsInternetReachable() ? 1 : 0);
    return 1;
}

constexpr SMenuCommand kSettingsCommands[] = {
    {"Menu_CanUseGyro", CanUseGyro},
    {"Menu_IsUsingGyro", GetSettingsFlag<&CGameSettings::useGyro>},
    {"Menu_SetUseGyro", SetUseGyro},
    {"Menu_IsAutoLeveling", GetSettingsFlag<&CGameSettings::autoLeveling>},
    {"Menu_SetAutoLeveling", SetSettingsFlag<&CGameSettings::autoLeveling>},
    {"Menu_GetAimAssist", GetAimAssist},
    {"Menu_SetAimAssist", SetAimAssist},
    {"Menu_IsCompass", GetSettingsFlag<&CGameSettings::compass>},
    {"Menu_SetCompass", SetSettingsFlag<&CGameSettings::compass>},
    {"Menu_IsLeftHanded", GetSettingsFlag<&CGameSettings::leftHanded>},
    {"Menu_SetLeftHanded", SetSettingsFlag<&CGameSettings::leftHanded>},
    {"Menu_IsInvertY", GetSettingsFlag<&CGameSettings::invertY>},
    {"Menu_SetInvertY", SetSettingsFlag<&CGameSettings::invertY>},
    {"Menu_GetPN", GetSettingsFlag<&CGameSettings::pushNotifications>},
    {"Menu_SetPN", SetSettingsFlag<&CGameSettings::pushNotifications>},
    {"Menu_IsOrientation90", IsOrientation<kOrientation90>},
    {"Menu_IsOrientation270", IsOrientation<kOrientation270>},
    {"Menu_SetOrientation", SetOrientation},
    {"Menu_SaveSettings", SaveSettings},
    {"Menu_GetMasterVolume", GetVolume<&CGameSettings::masterVolume>},
    {"Menu_GetSfxVolume", GetVolume<&CGameSettings::sfxVolume>},
    {"Menu_GetMusicVolume", GetVolume<&CGameSettings::musicVolume>},
    {"Menu_GetVoicechatVolume", GetVolume<&CGameSettings::voiceChatVolume>},
    {"Menu_SetMasterVolume", SetMasterVolume},
    {"Menu_SetSfxVolume", SetSfxVolume},
    {"Menu_SetMusicVolume", SetMusicVolume},
    {"Menu_SetVoicechatVolume", SetVoicechatVolume},
    {"Menu_GetGameSound", GetSettingsFlag<&CGameSettings::gameSound>},
    {"Menu_SetGameSound", SetGameSound},
    {"Menu_ChangeLanguage", ChangeLanguage},
    {"Menu_IsCurrentLanguageAsian", IsCurrentLanguageAsian},
    {"Menu_RefreshPlayMoreGamesLanguage", RefreshPlayMoreGamesLanguage},
    {"Menu_NextControlScheme", NextControlScheme},
    {"Menu_PrevControlScheme", PrevControlScheme},
    {"Menu_RefreshControlScheme", RefreshControlScheme},
    {"Menu_IsWLanEnabled", IsWLanEnabled},
    {"Menu_IsInternetAvailable", IsInternetAvailable},
};
static_assert(std::size(kSettingsCommands) == 37);

} // namespace
} // namespace settingscommands

// Stays outside the named namespace because RegisterMenuScriptApi calls it unqualified from the
// global scope, while the command functions remain private to this file.
void RegisterSettingsCommands(CScriptManager& host) {
    RegisterMenuCommands(host, settingscommands::kSettingsCommands);
}
