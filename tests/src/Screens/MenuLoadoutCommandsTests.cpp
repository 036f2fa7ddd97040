// The loadout commands: the preset slots stored as index + 1, the preset choice that always asks the screen to
// refresh, skin colours in the scripts' byte order, the hue and lightness conversions, every command clean on an
// empty preset list, and the experience, rank and experience-bar commands over the level and rank tables.
#include "MenuCommandsFixture.h"

#include "Menu/CMenuFramePreview.h"
#include "Menu/CMenuProgressBar.h"
#include "Menu/CMenuRectangle.h"
#include "Objects/Records/CComponentMPLevelXPTable.h"
#include "Objects/Records/CComponentMPRankLevel.h"
#include "Screens/CGameSettings.h"
#include "Screens/MenuLoadoutCommands.h"

#include <string>
#include <vector>

namespace menucommandstest {
namespace {

// A screen that records the commands it is given.
class CommandLog : public gxGameState {
public:
    // The log writes into a vector owned by the test, which has to exist whenever a command is
    // delivered.
    explicit CommandLog(std::vector<std::string>* commands) : m_commands(commands) {}
    void Update() override {}
    void Paint() override {}
    void OnCommand(const vantor::core::stringc& command) override { m_commands->emplace_back(command.c_str()); }

private:
    std::vector<std::string>* m_commands;
};

// Base for the loadout and profile tests alike: an empty screen is loaded before each one, and
// widgets are added only where a command needs them.
class MenuLoadoutCommandsTest : public MenuCommandsTest {
protected:
    void SetUp() override {
        MenuCommandsTest::SetUp();
        LoadEmptyScreen();
    }
    void TearDown() override {
        // States pushed by a test are dropped before the fixture takes down the menus and the
        // script manager.
        game->GetStateStack().Clear();
        MenuCommandsTest::TearDown();
    }
};

TEST_F(MenuLoadoutCommandsTest, ANewPresetReadsItsDefaultsAndASetSlotReadsBack) {
    // Asking for no presets still leaves one.
    Run("Menu_ResetWeaponPresets(0) n = Menu_GetNumWeaponPresets()");
    EXPECT_EQ(Number("n"), 1) << "at least one preset";
    Run("Menu_ResetWeaponPresets(3) Menu_SetCurrentWeaponPreset(2) n = Menu_GetNumWeaponPresets() "
        "c = Menu_GetCurrentWeaponPreset()");
    EXPECT_EQ(Number("n"), 3);
    EXPECT_EQ(Number("c"), 2);
    // A new preset has weapon 0 in both weapon slots and nothing, read as -1, in the others. With
    // slots stored as index + 1, an empty slot is a stored 0.
    const struct {
        const char* name;
        lua_Number fresh;
    } slots[] = {
        {"PrimaryWeaponIndex", 0},
        {"PrimaryWeaponFirstAddOnIndex", -1},
        {"PrimaryWeaponSecondAddOnIndex", -1},
        {"SecondaryWeaponIndex", 0},
        {"SecondaryWeaponFirstAddOnIndex", -1},
        {"SecondaryWeaponSecondAddOnIndex", -1},
        {"WeaponItemIndex", -1},
        {"FirstPerkIndex", -1},
        {"SecondPerkIndex", -1},
    };
    for (const auto& slot : slots) {
        const std::string name = slot.name;
        // The command names are assembled from the slot name, so "FirstPerkIndex" runs
        // Menu_GetCurrentFirstPerkIndex and Menu_SetCurrentFirstPerkIndex.
        Run("before = Menu_GetCurrent" + name + "() Menu_SetCurrent" + name + "(3) after = Menu_GetCurrent" + name +
            "()");
        EXPECT_EQ(Number("before"), slot.fresh) << name;
        EXPECT_EQ(Number("after"), 3) << name;
    }
    // Index 3 written to preset 2 is stored as 4, while preset 0 keeps the stored 1 that reads
    // back as weapon 0.
    EXPECT_EQ(game->GetSettings().weaponPresets[2].primaryWeapon, 4) << "stored as index + 1";
    EXPECT_EQ(game->GetSettings().weaponPresets[0].primaryWeapon, 1) << "the other presets keep theirs";
    // Text() accepts only strings and numbers, so the boolean is turned into text inside the
    // script.
    Run("Menu_SetJetpackEquipped(true) j = tostring(Menu_GetJetpackEquipped())");
    EXPECT_EQ(Text("j"), "true");
}

TEST_F(MenuLoadoutCommandsTest, AnOutOfRangePresetIsRefusedButTheScreenStillRefreshes) {
    std::vector<std::string> commands;
    game->GetStateStack().PushState(new CommandLog(&commands));
    // With two presets, 1 is the last valid index, 2 is one past the end and -1 is below the
    // start. The current preset stays at 1, yet each of the three calls sends a Refresh.
    Run("Menu_ResetWeaponPresets(2) Menu_SetCurrentWeaponPreset(1) Menu_SetCurrentWeaponPreset(2) "
        "Menu_SetCurrentWeaponPreset(-1) c = Menu_GetCurrentWeaponPreset()");
    EXPECT_EQ(Number("c"), 1);
    EXPECT_EQ(commands, (std::vector<std::string>{"Refresh", "Refresh", "Refresh"}));
}

TEST_F(MenuLoadoutCommandsTest, WithoutPresetsEveryLoadoutCommandIsCleanAndReadsMinusOne) {
    // With the list empty, the setters have no preset to write to and the getters must answer
    // without reading one.
    game->GetSettings().weaponPresets.clear();
    Run("Menu_SetCurrentPrimaryWeaponIndex(4) Menu_SetJetpackEquipped(true) Menu_SetCurrentSecondPerkIndex(1) "
        "p = Menu_GetCurrentPrimaryWeaponIndex() s = Menu_GetCurrentSecondPerkIndex() j = "
        "tostring(Menu_GetJetpackEquipped())");
    EXPECT_EQ(Number("p"), -1);
    EXPECT_EQ(Number("s"), -1);
    EXPECT_EQ(Text("j"), "false");
    game->GetSettings().weaponPresets.resize(1);
    // The list now has one entry, so an emptiness check alone would not catch this; the current
    // index must be compared with the size too.
    game->GetSettings().currentPreset = 5;
    Run("p = Menu_GetCurrentPrimaryWeaponIndex()");
    EXPECT_EQ(Number("p"), -1) << "a current preset outside the list";
}

TEST_F(MenuLoadoutCommandsTest, SkinColoursReadBackInTheScriptsByteOrderAndOutsideTheListReadZero) {
    // The script value holds blue 0x11, green 0x22, red 0x33 and alpha 0x44 from the top byte
    // down; storing moves alpha to the top, giving 0x44112233. Writing colour 99 has no effect and
    // reading it gives 0, and a skin index of -3 leaves the earlier 1 in place.
    Run("Menu_SetPresetSkinColor(1, 0x11223344) c = Menu_GetPresetSkinColor(1) "
        "Menu_SetPresetSkinColor(99, 5) far = Menu_GetPresetSkinColor(99) "
        "Menu_SetCurrentPresetSkinIndex(1) i = Menu_GetCurrentPresetSkinIndex() "
        "Menu_SetCurrentPresetSkinIndex(-3) j = Menu_GetCurrentPresetSkinIndex()");
    EXPECT_EQ(Number("c"), 0x11223344);
    EXPECT_EQ(game->GetSettings().skinColors[1], 0x44112233u) << "alpha on top, then blue, green, red";
    EXPECT_EQ(Number("far"), 0);
    EXPECT_EQ(Number("i"), 1);
    EXPECT_EQ(Number("j"), 1);
}

// Levels from 0, 100 and 300 experience with ranks of string ids 50 to 52 and pictures 2, 5 and 9.
class MenuProfileCommandsTest : public MenuLoadoutCommandsTest {
protected:
    void SetUp() override {
        MenuLoadoutCommandsTest::SetUp();
        levels.levels = {{0}, {100}, {300}};
        session.LoadLevelXpTable(&levels);
        ranks.ranks = {{"K50", 2}, {"K51", 5}, {"K52", 9}};
        session.LoadRankTable(&ranks);
    }
    // The widget, with that id, on a fresh screen.
    template <class Widget> Widget* AddWidget(int32_t id) {
        // The widget is handed to the screen, so the returned pointer is good only until the menus
        // are loaded again.
        auto* widget = new Widget;
        widget->SetId(id);
        menus->FindScreen(kScreenId)->AddChild(widget);
        return widget;
    }

    CComponentMPLevelXPTable levels;
    CComponentMPRankLevel ranks;
};

TEST_F(MenuProfileCommandsTest, ExperienceLevelsAndRanksComeFromTheTables) {
    session.SetExperience(120);
    // 150 lies between the thresholds 100 and 300, so it is level 2, counted from 1, and takes the
    // second rank row: string 51, picture 5. Experience below 0 is level 0 and has no rank, hence
    // -1. An evolve count of 7 leaves the level at 2, but a count of 4 selects the last rank's
    // picture, 9. At 300 there is no further level, so the next threshold reads 0.
    const struct {
        const char* expression;
        lua_Number expected;
    } cases[] = {
        {"Menu_GetMPXP()", 120},
        {"Menu_GetMPLevelByXP(150, 7)", 2},
        {"Menu_GetMPLevelByXP(-5, 0)", 0},
        {"Menu_GetMPXPForNextLevel(150)", 300},
        {"Menu_GetMPXPForNextLevel(300)", 0},
        {"Menu_GetMaxXP()", 300},
        {"Menu_GetMPRankLevelStringId(150, 0)", 51},
        {"Menu_GetMPRankLevelStringId(-5, 0)", -1},
        {"Menu_GetMPRankLevelAnimIdxOffset(150, 0)", 5},
        {"Menu_GetMPRankLevelAnimIdxOffset(150, 4)", 9},
        {"Menu_GetMPEvolveCount()", 0},
        {"Menu_GetMPKills()", 0},
        {"Menu_GetMPDeaths()", 0},
        {"Menu_GetMPMatches()", 0},
    };
    for (const auto& c : cases) {
        Run(std::string("v = ") + c.expression);
        EXPECT_EQ(Number("v"), c.expected) << c.expression;
    }
}

TEST_F(MenuProfileCommandsTest, TheExperienceBarFillsToTheLevelsShareOrWhollyAtTheTop) {
    auto* bar = AddWidget<CMenuProgressBar>(150076);
    // The share is measured within the current level: 150 gives (150 - 100) / (300 - 100) = 0.25.
    // The top level and an evolve count of 4 fill the bar, and negative experience empties it.
    const struct {
        int32_t xp;
        int32_t evolveCount;
        float fraction;
    } cases[] = {
        {50, 0, 0.5f}, {150, 0, 0.25f}, {150, 4, 1.0f}, {300, 0, 1.0f}, {-40, 0, 0.0f},
    };
    for (const auto& c : cases) {
        Run("Menu_CalculateXPBar(" + std::to_string(c.xp) + ", " + std::to_string(c.evolveCount) + ")");
        EXPECT_FLOAT_EQ(bar->GetProgress(), c.fraction) << c.xp << " " << c.evolveCount;
    }
    // Loading again makes a new menu manager, which frees the id for a widget of another type; the
    // earlier bar must not be used from here on.
    LoadEmptyScreen();
    auto* rectangle = AddWidget<CMenuRectangle>(150076);
    // A plain rectangle shows the share through its width, 200 * 0.25 = 50, and its height is left
    // alone.
    rectangle->SetSize(200, 10);
    Run("Menu_CalculateXPBar(150, 0)");
    EXPECT_EQ(rectangle->GetWidth(), 50);
    EXPECT_EQ(rectangle->GetHeight(), 10);
}

TEST_F(MenuProfileCommandsTest, TheRankBadgeShowsTheRankOfTheOnlineExperience) {
    auto* badge = AddWidget<CMenuFramePreview>(8024);
    auto* picture = AddWidget<CMenuFramePreview>(8025);
    Run("Menu_SetBaseOnlineRankFrames()");
    EXPECT_EQ(badge->GetDisplayFrame(), 3);
    // The first rank's picture is 2, and the command adds 8 to reach the frame shown.
    EXPECT_EQ(picture->GetDisplayFrame(), 2 + 8) << "no statistics yet: the first rank";
}

// Notes the streams stopped and played.
class StreamLog : public CSoundManager {
public:
    // Only records the request and returns -1, so no audio file is needed.
    int32_t PlayStream(const std::string& fileName) override {
        events.push_back("play " + fileName);
        return -1;
    }
    void StopStreamGroups() override { events.emplace_back("stop"); }
    std::string GetSoundFileName(int32_t soundId) const override { return "voice" + std::to_string(soundId); }
    std::vector<std::string> events;
};

TEST_F(MenuLoadoutCommandsTest, AKillSignatureInTheTablePlaysItsVoiceAloneAndOneOutsidePlaysNothing) {
    StreamLog sounds;
    // Two signatures make index 2 the first one past the end. Index 1 carries sound 9, which
    // GetSoundFileName turns into "voice9".
    session.SetKillSignatures({{"STR_A", 7}, {"STR_B", 9}});
    Run("Menu_PlayKillSignature(-1) Menu_PlayKillSignature(2)");
    EXPECT_TRUE(sounds.events.empty());
    Run("Menu_PlayKillSignature(1)");
    // The order matters: the running streams are stopped first, so that the new voice is not
    // stopped along with them.
    EXPECT_EQ(sounds.events, (std::vector<std::string>{"stop", "play voice9"}));
}

// The conversions are free functions, so this test needs neither the game nor the menus.
TEST(LoadoutColourTest, HueAndLightnessConvertBothWays) {
    // Script colours: blue, green, red, alpha from the top byte down.
    const struct {
        float hue;
        float lightness;
        uint32_t script;
    } cases[] = {
        {0.0f, 0.5f, 0x0000FFFFu},        // red
        {1.0f / 3.0f, 0.5f, 0x00FF00FFu}, // green
        {2.0f / 3.0f, 0.5f, 0xFF0000FFu}, // blue
        {0.0f, 1.0f, 0xFFFFFFFFu},        // white
        {0.0f, 0.0f, 0x000000FFu},        // black
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScriptColorOfHueLightness(c.hue, c.lightness), c.script) << c.hue << " " << c.lightness;
        // Both outputs start at -1, which no case expects, so a value the function failed to write
        // is noticed.
        float hue = -1.0f;
        float lightness = -1.0f;
        HueLightnessOfScriptColor(c.script, hue, lightness);
        // White and black have no hue of their own, so 0 is expected for them; the cases at
        // lightness 0.5 must return the hue they started from.
        EXPECT_NEAR(hue, c.lightness == 0.5f ? c.hue : 0.0f, 1e-4f) << c.script;
        EXPECT_NEAR(lightness, c.lightness, 1e-4f) << c.script;
    }
    float hue = -1.0f;
    float lightness = -1.0f;
    // Equal channels leave the hue undefined, and it is reported as exactly 0. The lightness is
    // 128 / 255, slightly above one half.
    HueLightnessOfScriptColor(0x808080FFu, hue, lightness);
    EXPECT_EQ(hue, 0.0f) << "grey";
    EXPECT_NEAR(lightness, 128.0f / 255.0f, 1e-4f);
    // Lightness 7 is limited to 1, which is white whatever the hue.
    EXPECT_EQ(ScriptColorOfHueLightness(-2.0f, 7.0f), 0xFFFFFFFFu) << "clamped";
    // The stored 0x12345678 becomes 0x34567812 for scripts, with alpha moved to the low byte, and
    // must come back unchanged.
    EXPECT_EQ(StoredColorOfScript(ScriptColorOfStored(0x12345678u)), 0x12345678u);
}

} // namespace
} // namespace menucommandstest
