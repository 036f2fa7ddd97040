// The settings commands: the option flags, the orientation, the volumes with their mute bookkeeping and
// fades, the language change and the control schemes.
#include "MenuCommandsFixture.h"

#include "Game/GameLanguages.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace menucommandstest {
namespace {

using ::testing::AnyOf;
using ::testing::StrEq;

// Compares what a command stores in the game's settings with what the matching getter tells the
// script. Tests also write the settings directly to start from a chosen state, which keeps a
// setter's side effects, such as mutes and saves, out of the preparation.
class MenuSettingsCommandsTest : public MenuCommandsTest {
protected:
    CGameSettings& Settings() { return game->GetSettings(); }
};

TEST_F(MenuSettingsCommandsTest, FlagCommandsReadAndSetTheSettings) {
    LoadEmptyScreen();
    // The stored column reads the field itself, so a setter and getter that agreed with each other
    // but used the wrong field would still fail. Aim assist is a number, not a bool, and is
    // therefore compared with 1.
    const struct {
        const char* setter;
        const char* getter;
        bool (*stored)(const CGameSettings&);
    } cases[] = {
        {"Menu_SetUseGyro", "Menu_IsUsingGyro", [](const CGameSettings& s) { return s.useGyro; }},
        {"Menu_SetAutoLeveling", "Menu_IsAutoLeveling", [](const CGameSettings& s) { return s.autoLeveling; }},
        {"Menu_SetAimAssist", "Menu_GetAimAssist", [](const CGameSettings& s) { return s.aimAssist == 1; }},
        {"Menu_SetCompass", "Menu_IsCompass", [](const CGameSettings& s) { return s.compass; }},
        {"Menu_SetLeftHanded", "Menu_IsLeftHanded", [](const CGameSettings& s) { return s.leftHanded; }},
        {"Menu_SetInvertY", "Menu_IsInvertY", [](const CGameSettings& s) { return s.invertY; }},
        {"Menu_SetPN", "Menu_GetPN", [](const CGameSettings& s) { return s.pushNotifications; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setter);
        // Going through both values means that at least one step changes the setting, whatever its
        // default was. All flags end up off, which the aim assist check after the loop relies on.
        for (const bool on : {true, false}) {
            Run(std::string(c.setter) + (on ? "(true)" : "(false)") + " v = " + c.getter + "()");
            EXPECT_EQ(Number("v"), on ? 1 : 0);
            EXPECT_EQ(c.stored(Settings()), on);
        }
    }
    Run("Menu_SetUseGyro(1)");
    EXPECT_TRUE(Selection().useGyro) << "the match selection's gyro flag follows";
    EXPECT_EQ(Settings().aimAssist, 0) << "stored as 0 or 1";
}

TEST_F(MenuSettingsCommandsTest, OnlyNinetyAndTwoHundredSeventyDegreesTurnTheScreen) {
    LoadEmptyScreen();
    // The rows depend on their order, since an angle that is not accepted keeps the orientation of
    // the row before: 180 keeps the 1 set by 90, while 0, -90 and nil keep the 3 set by 270.
    const struct {
        const char* degrees;
        int32_t orientation;
    } cases[] = {{"90", 1}, {"180", 1}, {"270", 3}, {"0", 3}, {"-90", 3}, {"nil", 3}};
    for (const auto& c : cases) {
        Run(std::string("Menu_SetOrientation(") + c.degrees +
            ") a = Menu_IsOrientation90() b = Menu_IsOrientation270()");
        EXPECT_EQ(Settings().orientation, c.orientation) << c.degrees;
        EXPECT_EQ(Number("a"), c.orientation == 1 ? 1 : 0) << c.degrees;
        EXPECT_EQ(Number("b"), c.orientation == 3 ? 1 : 0) << c.degrees;
    }
    // Any file from an earlier save is removed first, so finding it afterwards proves that this
    // command wrote it.
    std::filesystem::remove(sandbox.Documents() / "a4.dat");
    Run("Menu_SaveSettings()");
    EXPECT_TRUE(DocumentExists("a4.dat"));
}

TEST_F(MenuSettingsCommandsTest, VolumesReachTheSoundGroupsAfterTheMutes) {
    LoadEmptyScreen();
    // The optional second argument is the fade. 2500.9 is cut to 2500 milliseconds and reaches the
    // sound as 2.5 seconds; leaving it out gives 0.
    Run("Menu_SetMusicVolume(0.5, 2500.9) Menu_SetMusicVolume(0.25)");
    ASSERT_EQ(sound.groupGains.size(), 2u);
    EXPECT_EQ(sound.groupGains[0].mask, 2);
    EXPECT_FLOAT_EQ(sound.groupGains[0].gain, 0.5f);
    EXPECT_FLOAT_EQ(sound.groupGains[0].fadeSeconds, 2.5f) << "whole milliseconds, passed in seconds";
    EXPECT_FLOAT_EQ(sound.groupGains[1].fadeSeconds, 0.0f);
    // Emptied so that the next count of two covers only the calls of the following script.
    sound.groupGains.clear();

    Run("Menu_SetSfxVolume(0.75) Menu_SetMasterVolume(0.6, 99) Menu_SetVoicechatVolume(0.1) "
        "music = Menu_GetMusicVolume() sfx = Menu_GetSfxVolume() master = Menu_GetMasterVolume() "
        "voice = Menu_GetVoicechatVolume()");
    ASSERT_EQ(sound.groupGains.size(), 2u);
    EXPECT_EQ(sound.groupGains[0].mask, 204);
    EXPECT_EQ(sound.groupGains[1].mask, 48);
    // The master volume goes to its own list and not through a group mask. The 99 given with it
    // has no effect: the recorded fade is 0.
    ASSERT_EQ(sound.masterGains.size(), 1u);
    EXPECT_FLOAT_EQ(sound.masterGains[0].gain, 0.6f);
    EXPECT_FLOAT_EQ(sound.masterGains[0].fadeSeconds, 0.0f);
    // Still the value last set for music. The getters give each volume as it was set, not
    // multiplied by the master volume of 0.6.
    EXPECT_FLOAT_EQ(static_cast<float>(Number("music")), 0.25f);
    EXPECT_FLOAT_EQ(static_cast<float>(Number("sfx")), 0.75f);
    EXPECT_FLOAT_EQ(static_cast<float>(Number("master")), 0.6f);
    EXPECT_FLOAT_EQ(static_cast<float>(Number("voice")), 0.75f) << "the voice chat volume is not changed";

    // Muted groups come back only with a volume above 0 (music also only while the game sound is on).
    sound.MuteGroups(true, 206);
    Run("Menu_SetMasterVolume(0)");
    EXPECT_NE(sound.GetMutedGroups(), 0);
    Run("Menu_SetMasterVolume(0.5)");
    EXPECT_EQ(sound.GetMutedGroups(), 0);
    sound.MuteGroups(true, 2);
    // Written straight into the settings, because Menu_SetGameSound also changes the sound's own
    // state, as the end of this test shows. Only the flag should differ between the two music
    // calls.
    Settings().gameSound = false;
    Run("Menu_SetMusicVolume(0.5)");
    EXPECT_EQ(sound.GetMutedGroups(), 2);
    Settings().gameSound = true;
    Run("Menu_SetMusicVolume(0.5)");
    EXPECT_EQ(sound.GetMutedGroups(), 0);

    Run("Menu_SetGameSound(false) off = Menu_GetGameSound()");
    EXPECT_EQ(Number("off"), 0);
    EXPECT_FALSE(sound.IsEnabled());
    Run("Menu_SetGameSound(true) on = Menu_GetGameSound()");
    EXPECT_EQ(Number("on"), 1);
    EXPECT_TRUE(sound.IsEnabled());
    EXPECT_EQ(sound.GetMutedGroups(), 0);
}

TEST_F(MenuSettingsCommandsTest, ALanguageChangeMatchesTheCodesExactlyAndReloadsAlways) {
    CMenusWriter writer;
    writer.AddScreen(kScreenId);
    // The refresh command sets its animations on this button, so it has to be in the loaded menus.
    writer.AddWidget(CMenuAnimatedButton::kKind, OptionButton(31087, {}));
    LoadMenus(writer);
    // The rows build on each other. "en" and "ENG" match no code and keep the language 1 set by
    // "FR"; the empty code keeps the 9 set by "RU". Each row has a prefix of its own, so the
    // expected text appears only if the table was read again, even where the language stays the
    // same.
    const struct {
        const char* code;
        int32_t language;
        const char* tablePrefix; // the "MAIN" texts of that language, written before the change
        const char* text5;
        bool asian;
        int32_t playMoreGamesAnim;
    } cases[] = {
        {"FR", 1, "F", "F5", false, 25}, {"en", 1, "G", "G5", false, 25}, {"ENG", 1, "H", "H5", false, 25},
        {"JP", 5, "J", "J5", true, 50},  {"RU", 9, "R", "R5", false, 20}, {"", 9, "Q", "Q5", false, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The table is written for the language expected after the change, and before the command
        // runs. Text 5 of a table with prefix "J" is "J5".
        WriteTextTable(GetLanguageTextCode(c.language), c.tablePrefix);
        std::filesystem::remove(sandbox.Documents() / "a4.dat");
        Run(std::string("Menu_ChangeLanguage('") + c.code +
            "') asian = Menu_IsCurrentLanguageAsian() Menu_RefreshPlayMoreGamesLanguage()");
        EXPECT_EQ(game->GetLanguage(), c.language);
        EXPECT_TRUE(DocumentExists("a4.dat")) << "saved";
        EXPECT_STREQ(game->GetString(5), c.text5) << "\"MAIN\" loaded again";
        EXPECT_EQ(Number("asian"), c.asian ? 1 : 0);
        // Three texts are accepted because the test does not fix which of them is picked.
        EXPECT_THAT(session.GetCurrentRotatingText(), AnyOf(StrEq("text 1657"), StrEq("text 1663"), StrEq("text 1666")));
        const CMenuAnimatedButton& button = Get<CMenuAnimatedButton>(31087);
        // The button's states use consecutive animations from the language's first one: for "JP"
        // the enter state has 50, the next 51, and so on up to the exit state.
        for (int32_t state = CMenuAnimatedButton::kEnter; state <= CMenuAnimatedButton::kExit; ++state) {
            EXPECT_EQ(button.GetStateAnimation(state), c.playMoreGamesAnim + state - CMenuAnimatedButton::kEnter);
        }
    }
}

TEST_F(MenuSettingsCommandsTest, ControlSchemesCycleAndShowTheirTexts) {
    CMenusWriter writer;
    writer.AddScreen(kScreenId);
    writer.AddWidget(CMenuAnimatedButton::kKind, OptionButton(150591, {}));
    for (const int32_t id : {150595, 150592, 150593, 150594}) {
        writer.AddWidget(CMenuText::kKind, TextWidget(id));
    }
    LoadMenus(writer);
    // Next goes 2, 4, 5 and back to 2; previous goes the other way round. A scheme outside that
    // cycle, here 0 or 3, leads to 4 in the direction tested. The length of the last column also
    // sets how often the command runs.
    const struct {
        const char* command;
        int32_t from;
        std::vector<int32_t> through;
    } cases[] = {
        {"Menu_NextControlScheme()", 2, {4, 5, 2}},
        {"Menu_PrevControlScheme()", 2, {5, 4, 2}},
        {"Menu_NextControlScheme()", 0, {4}},
        {"Menu_PrevControlScheme()", 3, {4}},
    };
    for (const auto& c : cases) {
        Settings().controlScheme = c.from;
        std::vector<int32_t> schemes;
        for (size_t step = 0; step < c.through.size(); ++step) {
            Run(c.command);
            schemes.push_back(Settings().controlScheme);
        }
        EXPECT_EQ(schemes, c.through) << c.command << " from " << c.from;
    }

    // Scheme 3 has to come right after 2, since its row expects what 2 left on the screen. Schemes
    // 4 and 5 differ in the first text only, while 2 also swaps the last two, 395 and 397.
    const struct {
        int32_t scheme;
        int32_t animation;
        std::vector<int32_t> texts;
    } views[] = {
        {5, 211, {400, 396, 397, 395}},
        {4, 210, {399, 396, 397, 395}},
        {2, 212, {401, 396, 395, 397}},
        {3, 212, {401, 396, 395, 397}}, // another scheme leaves the screen as it was
    };
    for (const auto& view : views) {
        Settings().controlScheme = view.scheme;
        Run("Menu_RefreshControlScheme()");
        EXPECT_EQ(Get<CMenuAnimatedButton>(150591).GetStateAnimation(CMenuAnimatedButton::kIdle), view.animation);
        std::vector<int32_t> texts;
        // The ids are read in the order of the texts column, which is not their numeric order:
        // 150595 comes first.
        for (const int32_t id : {150595, 150592, 150593, 150594}) {
            texts.push_back(Get<CMenuText>(id).GetStringId());
        }
        EXPECT_EQ(texts, view.texts) << view.scheme;
    }
}

} // namespace
} // namespace menucommandstest
