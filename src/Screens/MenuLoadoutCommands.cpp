/*
 * Lets the menu scripts read and change the player's weapon presets, skin colours and kill
 * signature, and shows experience, rank and statistics. Presets and colours live in the shared
 * game settings, signatures and level tables in the multiplayer manager, and the player's own
 * totals in the match web services. Each command looks its object up again and falls back to a
 * default when it is absent. Slot commands act on the current preset, so the script must select
 * one first. The slot, jetpack and skin setters change the settings in memory and call no save
 * themselves. The colour helpers at the end convert between stored, script and hue-lightness
 * forms.
 */
#include "Screens/MenuLoadoutCommands.h"

#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "Menu/CMenuFramePreview.h"
#include "Menu/CMenuProgressBar.h"
#include "Menu/CMenuRectangle.h"
#include "Menu/CMenuSlideShow.h"
#include "Multiplayer/CMatchWebResults.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CGameSettings.h"
#include "Screens/CStateStack.h"
#include "Screens/MenuCommandTable.h"
#include "Screens/MenuScriptArgs.h"
#include "Screens/MenuStatisticsScreen.h"
#include "Screens/gxGameState.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <cmath>

// Named as well as unnamed: the helpers share a generated source with the other files of the game.
namespace loadoutcommands {
namespace {

// Hues are handled in radians. A third of a turn separates the red, green and blue channels, and a
// sixth is the length of one rising or falling ramp in HueChannel.
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kThirdTurn = kTwoPi / 3.0f;
constexpr float kSixthTurn = kTwoPi / 6.0f;
// The slide show that lists the kill signatures.
constexpr int32_t kSignatureSlideShow = 150785;
// The profile's experience bar: a progress bar, or a rectangle whose width is cut to the fraction.
constexpr int32_t kXpBarWidget = 150076;
// The online rank badge: its frame preview and the one showing the rank's picture, offset from the first rank's.
constexpr int32_t kRankBadgePreview = 8024;
// A fixed frame for the badge itself; only the picture preview depends on the rank.
constexpr int32_t kRankBadgeFrame = 3;
constexpr int32_t kRankPicturePreview = 8025;
constexpr int32_t kRankPictureFirstFrame = 8;
// From this evolve count on the bar is full whatever the experience.
constexpr int32_t kFullBarEvolveCount = 4;

CGameSettings* Settings() {
    return CGameSettings::Get();
}

// The current preset; null without settings or with no preset at the current index.
WeaponSettings* CurrentPreset() {
    // The pointer leads into the preset vector, so it must not be kept across anything that
    // resizes or resets the presets. The commands here fetch it anew on each call. The index is
    // tested for negatives before the cast, which would turn -1 into a huge size.
    CGameSettings* settings = Settings();
    if (settings == nullptr || settings->currentPreset < 0 ||
        static_cast<size_t>(settings->currentPreset) >= settings->weaponPresets.size()) {
        return nullptr;
    }
    return &settings->weaponPresets[static_cast<size_t>(settings->currentPreset)];
}

// A loadout slot: the script's index is stored plus one, so an empty slot (0) reads as -1.
template <int32_t WeaponSettings::*Slot> int GetSlot(lua_State* state) {
    // A stored 3 reads as 2 and a stored 0 as -1. A missing preset also gives -1, so the script
    // cannot tell it from an empty slot.
    const WeaponSettings* preset = CurrentPreset();
    return PushMenuInteger(state, preset != nullptr ? preset->*Slot - 1 : -1);
}

template <int32_t WeaponSettings::*Slot> int SetSlot(lua_State* state) {
    if (WeaponSettings* preset = CurrentPreset()) {
        // The reverse of GetSlot: script index 2 is stored as 3, and -1 stores 0, which empties
        // the slot.
        preset->*Slot = MenuIntegerArg(state, 1) + 1;
    }
    return 0;
}

int GetJetpackEquipped(lua_State* state) {
    const WeaponSettings* preset = CurrentPreset();
    // Any nonzero value counts as equipped, while the setter writes just 0 or 1.
    lua_pushboolean(state, preset != nullptr && preset->jetpack != 0 ? 1 : 0);
    return 1;
}

int SetJetpackEquipped(lua_State* state) {
    if (WeaponSettings* preset = CurrentPreset()) {
        preset->jetpack = MenuFlagArg(state, 1) ? 1 : 0;
    }
    return 0;
}

int GetNumWeaponPresets(lua_State* state) {
    const CGameSettings* settings = Settings();
    return PushMenuInteger(state, settings != nullptr ? static_cast<int32_t>(settings->weaponPresets.size()) : 0);
}

int ResetWeaponPresets(lua_State* state) {
    if (CGameSettings* settings = Settings()) {
        const int32_t count = MenuIntegerArg(state, 1);
        // At least one preset is asked for: a count of 0 or -2 becomes 1.
        settings->ResetWeaponSettings(count > 0 ? count : 1);
    }
    return 0;
}

int SetCurrentWeaponPreset(lua_State* state) {
    const int32_t index = MenuIntegerArg(state, 1);
    // An index outside the list leaves the current preset as it was, so CurrentPreset keeps
    // finding a valid entry.
    if (CGameSettings* settings = Settings();
        settings != nullptr && index >= 0 && static_cast<size_t>(index) < settings->weaponPresets.size()) {
        settings->currentPreset = index;
    }
    // The screen shows the preset again whether it changed or not.
    CGame* game = GetGameIfCreated();
    // The refresh goes to the top state of the stack alone, and is skipped when there is no game
    // or no state.
    if (gxGameState* top = game != nullptr ? game->GetStateStack().GetTop() : nullptr) {
        top->OnCommand(vantor::core::stringc("Refresh"));
    }
    return 0;
}

int GetCurrentWeaponPreset(lua_State* state) {
    const CGameSettings* settings = Settings();
    return PushMenuInteger(state, settings != nullptr ? settings->currentPreset : -1);
}

// A script colour: its 32 bits, whether the script wrote it signed or unsigned.
uint32_t ScriptColorArg(lua_State* state, int index) {
    // A missing argument reads as 0, and so does a value Lua cannot convert to a number.
    const lua_Number value = index <= lua_gettop(state) ? lua_tonumber(state, index) : 0.0;
    // Written as a negated range test so that NaN, for which each comparison is false, is refused
    // as well. The range runs from the lowest signed to the highest unsigned 32-bit value.
    if (!(value >= -2147483648.0 && value < 4294967296.0)) {
        return 0;
    }
    // The step through 64 bits is needed because converting a negative floating-point value
    // straight to unsigned is undefined. From an integer it wraps: -1 and 4294967295 both give
    // 0xFFFFFFFF.
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

int PushScriptColor(lua_State* state, uint32_t script) {
    // Pushed as a signed value, so a colour with its top bit set reaches the script as negative:
    // 0xFF0000FF becomes -16776961. ScriptColorArg turns that back into the same bits.
    lua_pushinteger(state, static_cast<lua_Integer>(static_cast<int32_t>(script)));
    return 1;
}

int GetRGBColorFromHL(lua_State* state) {
    return PushScriptColor(state, ScriptColorOfHueLightness(MenuNumberArg(state, 1), MenuNumberArg(state, 2)));
}

int GetHLFromRGBColor(lua_State* state) {
    float hue = 0.0f;
    float lightness = 0.0f;
    HueLightnessOfScriptColor(ScriptColorArg(state, 1), hue, lightness);
    // Two results, hue first and then lightness, both from 0 to 1.
    lua_pushnumber(state, hue);
    lua_pushnumber(state, lightness);
    return 2;
}

int GetDefaultPresetSkinColor(lua_State* state) {
    const GameMpManager* manager = GameMpManager::Get();
    const int32_t index = MenuIntegerArg(state, 1);
    // Without a manager, or for an index outside the presets, the answer is 0, which is also a
    // possible colour value.
    if (manager == nullptr || index < 0 || static_cast<size_t>(index) >= manager->GetSkinColorPresets().size()) {
        return PushMenuInteger(state, 0);
    }
    // The presets are kept in the stored byte order and must be turned into the script's order
    // before they are pushed.
    return PushScriptColor(state, ScriptColorOfStored(manager->GetSkinColorPresets()[static_cast<size_t>(index)]));
}

// The colour slot of the index; null outside the list.
uint32_t* SkinColor(int32_t index) {
    // Serves as the range check for the colour commands too. The pointer leads into the settings'
    // own list, so writing through it changes the setting.
    CGameSettings* settings = Settings();
    if (settings == nullptr || index < 0 || static_cast<size_t>(index) >= settings->skinColors.size()) {
        return nullptr;
    }
    return &settings->skinColors[static_cast<size_t>(index)];
}

int GetPresetSkinColor(lua_State* state) {
    const uint32_t* color = SkinColor(MenuIntegerArg(state, 1));
    return color != nullptr ? PushScriptColor(state, ScriptColorOfStored(*color)) : PushMenuInteger(state, 0);
}

int SetPresetSkinColor(lua_State* state) {
    if (uint32_t* color = SkinColor(MenuIntegerArg(state, 1))) {
        *color = StoredColorOfScript(ScriptColorArg(state, 2));
    }
    return 0;
}

int GetCurrentPresetSkinIndex(lua_State* state) {
    const CGameSettings* settings = Settings();
    return PushMenuInteger(state, settings != nullptr ? settings->currentSkin : -1);
}

int SetCurrentPresetSkinIndex(lua_State* state) {
    const int32_t index = MenuIntegerArg(state, 1);
    // SkinColor is called just to test the index; an index without a colour slot leaves the
    // selection unchanged.
    if (CGameSettings* settings = Settings(); settings != nullptr && SkinColor(index) != nullptr) {
        settings->currentSkin = index;
    }
    return 0;
}

int SetCurrentSignatureTextIdx(lua_State* state) {
    GameMpManager* manager = GameMpManager::Get();
    // The selection is accepted only while the slide show holds exactly one slide per signature.
    // With differing counts a slide's index might not stand for the same signature, so the call
    // changes nothing.
    const auto* slides = FindMenuWidget<CMenuSlideShow>(kSignatureSlideShow);
    if (manager != nullptr && slides != nullptr &&
        static_cast<size_t>(slides->GetSlideCount()) == manager->GetKillSignatures().size()) {
        manager->SetSelectedKillSignature(MenuIntegerArg(state, 1));
    }
    return 0;
}

int GetCurrentSignatureTextIdx(lua_State* state) {
    const GameMpManager* manager = GameMpManager::Get();
    // Without a manager this gives 0, an ordinary index, and not the -1 that the preset and skin
    // getters use.
    return PushMenuInteger(state, manager != nullptr ? manager->GetSelectedKillSignature() : 0);
}

// The signature's voice over whatever streams play; nothing for an index outside the signatures.
int PlayKillSignature(lua_State* state) {
    const GameMpManager* manager = GameMpManager::Get();
    CSoundManager* sounds = CSoundManager::Get();
    const int32_t index = MenuIntegerArg(state, 1);
    if (manager == nullptr || sounds == nullptr || index < 0 ||
        static_cast<size_t>(index) >= manager->GetKillSignatures().size()) {
        return 0;
    }
    // Stopped before the voice starts; in the other order the stop could silence the new stream as
    // well.
    sounds->StopStreamGroups();
    sounds->PlayStream(sounds->GetSoundFileName(manager->GetKillSignatures()[static_cast<size_t>(index)].voiceId));
    return 0;
}

// --- Experience and rank ---------------------------------------------------------------------------------------

const GameMpManager* Manager() {
    return GameMpManager::Get();
}

int GetMPXP(lua_State* state) {
    const GameMpManager* manager = Manager();
    return PushMenuInteger(state, manager != nullptr ? manager->GetExperience() : 0);
}

// The second argument is the evolve count; the level depends on the experience alone.
int GetMPLevelByXP(lua_State* state) {
    const GameMpManager* manager = Manager();
    return PushMenuInteger(state, manager != nullptr ? manager->GetLevelForXp(MenuIntegerArg(state, 1)) : 0);
}

int GetMPXPForNextLevel(lua_State* state) {
    const GameMpManager* manager = Manager();
    return PushMenuInteger(state, manager != nullptr ? manager->GetXpForNextLevel(MenuIntegerArg(state, 1)) : 0);
}

int GetMaxXP(lua_State* state) {
    const GameMpManager* manager = Manager();
    return PushMenuInteger(state, manager != nullptr ? manager->GetMaxXp() : 0);
}

int GetMPRankLevelStringId(lua_State* state) {
    const GameMpManager* manager = Manager();
    return PushMenuInteger(state, manager != nullptr ? manager->GetRankNameStringId(MenuIntegerArg(state, 1)) : -1);
}

int GetMPRankLevelAnimIdxOffset(lua_State* state) {
    const GameMpManager* manager = Manager();
    // Takes experience first and evolve count second, the order SetBaseOnlineRankFrames also uses.
    return PushMenuInteger(
        state, manager != nullptr ? manager->GetRankFrame(MenuIntegerArg(state, 1), MenuIntegerArg(state, 2)) : 0);
}

// The match web services' statistic of that index (0 while unknown); 0 without the services.
int32_t OwnStat(int index) {
    // The hub and its services are looked up for each call, because either may be absent.
    COnlineHub* hub = COnlineHub::Get();
    CMatchServices* services = hub != nullptr ? hub->GetMatchServices() : nullptr;
    return services != nullptr ? services->matchWeb().GetOwnStat(index) : 0;
}

// The first of the own ranking's statistics, before the kills and deaths totals.
constexpr int kOwnMatchesStat = 0;

template <int Index> int GetOwnStat(lua_State* state) {
    // The index is fixed at compile time, since a Lua C function has no place for an extra
    // parameter; each statistic in the table gets its own instantiation.
    return PushMenuInteger(state, OwnStat(Index));
}

// How full the experience bar is for the total and evolve count: full from the evolve count 4 on or at the
// top experience, else the share of the level's range already made, 0 for an empty range.
float XpBarFraction(const GameMpManager& manager, int32_t xp, int32_t evolveCount) {
    // Settled before the range lookup, so the top experience shows a full bar whatever range its
    // level has.
    if (evolveCount >= kFullBarEvolveCount || xp >= manager.GetMaxXp()) {
        return 1.0f;
    }
    int32_t low = 0;
    int32_t high = 0;
    manager.GetLevelXpRange(manager.GetLevelForXp(xp), low, high);
    // Widened to 64 bits so that the subtraction cannot overflow. The test below also keeps the
    // division from meeting zero or a reversed range.
    const int64_t range = static_cast<int64_t>(high) - low;
    if (range <= 0) {
        return 0.0f;
    }
    // With a range of 1000 to 3000, an experience of 1500 gives 500 / 2000 = 0.25. The clamp
    // covers a value below the level's start, which would come out negative.
    return std::clamp(
        static_cast<float>(static_cast<double>(static_cast<int64_t>(xp) - low) / static_cast<double>(range)), 0.0f,
        1.0f);
}

int CalculateXPBar(lua_State* state) {
    const GameMpManager* manager = Manager();
    if (manager == nullptr) {
        return 0;
    }
    const float fraction = XpBarFraction(*manager, MenuIntegerArg(state, 1), MenuIntegerArg(state, 2));
    // The same widget id is tried as a progress bar first and as a rectangle second, so one
    // command serves either kind of layout. If neither is found, nothing is drawn.
    if (auto* bar = FindMenuWidget<CMenuProgressBar>(kXpBarWidget)) {
        bar->SetProgress(fraction);
    } else if (auto* rectangle = FindMenuWidget<CMenuRectangle>(kXpBarWidget)) {
        // The fraction is taken of the rectangle's present width and rounded down, with the height
        // kept: 200 wide at 0.25 becomes 50.
        rectangle->SetSize(static_cast<int32_t>(static_cast<float>(rectangle->GetWidth()) * fraction),
                           rectangle->GetHeight());
    }
    return 0;
}

int SetBaseOnlineRankFrames(lua_State*) {
    // Badge and picture are handled separately, so a screen that has one of them still gets it
    // set.
    if (auto* badge = FindMenuWidget<CMenuFramePreview>(kRankBadgePreview)) {
        badge->SetDisplayFrame(kRankBadgeFrame);
    }
    const GameMpManager* manager = Manager();
    auto* picture = FindMenuWidget<CMenuFramePreview>(kRankPicturePreview);
    if (manager != nullptr && picture != nullptr) {
        // OwnStat gives 0 without the services, so the picture then shows the rank frame for no
        // experience and no evolves.
        const int32_t rank = manager->GetRankFrame(OwnStat(match_web::OwnRanking::kExperience),
                                                   OwnStat(match_web::OwnRanking::kEvolveCount));
        // Rank pictures follow other frames in the same preview, so a rank frame of 2 shows frame
        // 10.
        picture->SetDisplayFrame(rank + kRankPictureFirstFrame);
    }
    return 0;
}

int SetStatisticsValues(lua_State*) {
    FillStatisticsScreen();
    return 0;
}

// The get and set rows of a slot must name the same WeaponSettings member, or a script would read
// back something other than it wrote. Rows using GetOwnStat report the web services' totals, while
// Menu_GetMPXP asks the multiplayer manager.
const SMenuCommand kLoadoutCommands[] = {
    {"Menu_GetNumWeaponPresets", GetNumWeaponPresets},
    {"Menu_ResetWeaponPresets", ResetWeaponPresets},
    {"Menu_SetCurrentWeaponPreset", SetCurrentWeaponPreset},
    {"Menu_GetCurrentWeaponPreset", GetCurrentWeaponPreset},
    {"Menu_GetCurrentPrimaryWeaponIndex", GetSlot<&WeaponSettings::primaryWeapon>},
    {"Menu_SetCurrentPrimaryWeaponIndex", SetSlot<&WeaponSettings::primaryWeapon>},
    {"Menu_GetCurrentPrimaryWeaponFirstAddOnIndex", GetSlot<&WeaponSettings::primaryAddOn1>},
    {"Menu_SetCurrentPrimaryWeaponFirstAddOnIndex", SetSlot<&WeaponSettings::primaryAddOn1>},
    {"Menu_GetCurrentPrimaryWeaponSecondAddOnIndex", GetSlot<&WeaponSettings::primaryAddOn2>},
    {"Menu_SetCurrentPrimaryWeaponSecondAddOnIndex", SetSlot<&WeaponSettings::primaryAddOn2>},
    {"Menu_GetCurrentSecondaryWeaponIndex", GetSlot<&WeaponSettings::secondaryWeapon>},
    {"Menu_SetCurrentSecondaryWeaponIndex", SetSlot<&WeaponSettings::secondaryWeapon>},
    {"Menu_GetCurrentSecondaryWeaponFirstAddOnIndex", GetSlot<&WeaponSettings::secondaryAddOn1>},
    {"Menu_SetCurrentSecondaryWeaponFirstAddOnIndex", SetSlot<&WeaponSettings::secondaryAddOn1>},
    {"Menu_GetCurrentSecondaryWeaponSecondAddOnIndex", GetSlot<&WeaponSettings::secondaryAddOn2>},
    {"Menu_SetCurrentSecondaryWeaponSecondAddOnIndex", SetSlot<&WeaponSettings::secondaryAddOn2>},
    {"Menu_GetCurrentWeaponItemIndex", GetSlot<&WeaponSettings::item>},
    {"Menu_SetCurrentWeaponItemIndex", SetSlot<&WeaponSettings::item>},
    {"Menu_GetCurrentFirstPerkIndex", GetSlot<&WeaponSettings::perk1>},
    {"Menu_SetCurrentFirstPerkIndex", SetSlot<&WeaponSettings::perk1>},
    {"Menu_GetCurrentSecondPerkIndex", GetSlot<&WeaponSettings::perk2>},
    {"Menu_SetCurrentSecondPerkIndex", SetSlot<&WeaponSettings::perk2>},
    {"Menu_GetJetpackEquipped", GetJetpackEquipped},
    {"Menu_SetJetpackEquipped", SetJetpackEquipped},
    {"Menu_GetRGBColorFromHL", GetRGBColorFromHL},
    {"Menu_GetHLFromRGBColor", GetHLFromRGBColor},
    {"Menu_GetDefaultPresetSkinColor", GetDefaultPresetSkinColor},
    {"Menu_GetPresetSkinColor", GetPresetSkinColor},
    {"Menu_SetPresetSkinColor", SetPresetSkinColor},
    {"Menu_GetCurrentPresetSkinIndex", GetCurrentPresetSkinIndex},
    {"Menu_SetCurrentPresetSkinIndex", SetCurrentPresetSkinIndex},
    {"Menu_SetCurrentSignatureTextIdx", SetCurrentSignatureTextIdx},
    {"Menu_GetCurrentSignatureTextIdx", GetCurrentSignatureTextIdx},
    {"Menu_PlayKillSignature", PlayKillSignature},
    {"Menu_GetMPXP", GetMPXP},
    {"Menu_GetMPLevelByXP", GetMPLevelByXP},
    {"Menu_GetMPXPForNextLevel", GetMPXPForNextLevel},
    {"Menu_GetMaxXP", GetMaxXP},
    {"Menu_GetMPRankLevelStringId", GetMPRankLevelStringId},
    {"Menu_GetMPRankLevelAnimIdxOffset", GetMPRankLevelAnimIdxOffset},
    {"Menu_GetMPEvolveCount", GetOwnStat<match_web::OwnRanking::kEvolveCount>},
    {"Menu_GetMPKills", GetOwnStat<match_web::OwnRanking::kKills>},
    {"Menu_GetMPDeaths", GetOwnStat<match_web::OwnRanking::kDeaths>},
    {"Menu_GetMPMatches", GetOwnStat<kOwnMatchesStat>},
    {"Menu_CalculateXPBar", CalculateXPBar},
    {"Menu_SetBaseOnlineRankFrames", SetBaseOnlineRankFrames},
    {"Menu_SetStatisticsValues", SetStatisticsValues},
};

// One channel of the hue circle: h in radians, brought into 0 to 2 pi.
float HueChannel(float p, float q, float h) {
    // The callers add or subtract a third of a turn, so h may lie outside the circle. fmod keeps
    // the sign of its input, which is why negatives need a full turn added.
    h = std::fmod(h, kTwoPi);
    if (h < 0.0f) {
        h += kTwoPi;
    }
    // The channel climbs from p to q over the first sixth: with p 0, q 1 and h at a twelfth of a
    // turn it is 0.5. It then stays at q up to half a turn.
    if (h < kSixthTurn) {
        return p + (q - p) * h / kSixthTurn;
    }
    if (h < kTwoPi / 2.0f) {
        return q;
    }
    // The falling ramp, from q at half a turn to p at two thirds. The last third of the circle
    // stays at p.
    if (h < 2.0f * kThirdTurn) {
        return p + (q - p) * (2.0f * kThirdTurn - h) / kSixthTurn;
    }
    return p;
}

uint32_t ChannelByte(float value) {
    // The fraction is cut off, not rounded: 0.5 gives 127.5 and so 127. The clamp keeps small
    // floating-point overshoots from spilling into the neighbouring byte once shifted.
    return static_cast<uint32_t>(std::clamp(static_cast<int32_t>(value * 255.0f), 0, 255));
}

} // namespace
} // namespace loadoutcommands

// Rotates the bytes left by one, moving the alpha byte from the top to the bottom: 0xFF332211
// becomes 0x332211FF. No bits are lost, so StoredColorOfScript undoes it exactly.
uint32_t ScriptColorOfStored(uint32_t stored) {
    return stored << 8 | stored >> 24;
}

// Rotates right by one byte, bringing the script's lowest byte, alpha, to the top: 0x332211FF
// becomes 0xFF332211.
uint32_t StoredColorOfScript(uint32_t script) {
    return script >> 8 | script << 24;
}

uint32_t ScriptColorOfHueLightness(float hue, float lightness) {
    using namespace loadoutcommands;
    // Out-of-range input is clamped, not wrapped: a hue of 1.2 counts as 1, which is a full turn
    // and so the same colour as 0.
    const float h = std::clamp(hue, 0.0f, 1.0f) * kTwoPi;
    const float l = std::clamp(lightness, 0.0f, 1.0f);
    constexpr float s = 1.0f;
    // The usual HSL formula with saturation fixed at 1. Lightness 0.5 gives q 1 and p 0; 0.75
    // gives q 1 and p 0.5, a paler colour; 0.25 gives q 0.5 and p 0, a darker one.
    const float q = l <= 0.5f ? l + l * s : l + s - l * s;
    const float p = 2.0f * l - q;
    // Hue 0 at lightness 0.5: red is read a third of a turn ahead and gets q, green and blue get
    // p, so the result is 0x0000FFFF, opaque red.
    const uint32_t red = ChannelByte(HueChannel(p, q, h + kThirdTurn));
    const uint32_t green = ChannelByte(HueChannel(p, q, h));
    const uint32_t blue = ChannelByte(HueChannel(p, q, h - kThirdTurn));
    // Script order from the top byte down is blue, green, red, alpha, with alpha always full.
    return blue << 24 | green << 16 | red << 8 | 0xFFu;
}

void HueLightnessOfScriptColor(uint32_t script, float& hue, float& lightness) {
    using namespace loadoutcommands;
    // The lowest byte, alpha, is ignored. Saturation is not reported either, so a dull colour does
    // not survive a round trip through ScriptColorOfHueLightness, which makes fully saturated
    // ones.
    const float red = static_cast<float>((script >> 8) & 0xFFu) / 255.0f;
    const float green = static_cast<float>((script >> 16) & 0xFFu) / 255.0f;
    const float blue = static_cast<float>((script >> 24) & 0xFFu) / 255.0f;
    const float high = std::max({red, green, blue});
    const float low = std::min({red, green, blue});
    lightness = (high + low) / 2.0f;
    float h = 0.0f;
    // Greys, black and white have equal channels and no hue; they keep 0, and the division by a
    // zero range is avoided.
    if (high != low) {
        const float range = high - low;
        // Hue in sixths of a turn, measured from the strongest channel: red at 0, green at 2, blue
        // at 4. Exact comparison works because high is a copy of one of the three. On a tie the
        // earlier branch wins.
        h = high == red     ? (green - blue) / range
            : high == green ? 2.0f + (blue - red) / range
                            : 4.0f + (red - green) / range;
        h *= kSixthTurn;
        // Reached when red is strongest and blue exceeds green. Full red with full blue gives -1
        // sixth, which becomes 5 sixths, a hue of about 0.833.
        if (h < 0.0f) {
            h += kTwoPi;
        }
    }
    hue = h / kTwoPi;
}

// Must run before a menu script calls one of these globals, since this is where the names become
// known to the script host.
void RegisterLoadoutCommands(CScriptManager& host) {
    RegisterMenuCommands(host, loadoutcommands::kLoadoutCommands);
}
