// The multiplayer setup commands: maps and modes, the match options, the connection kind, the limit buttons,
// the quick-play list, the screen's defaults per mode, the replay screen filled from the room's text and the
// filters of the room search.
#include "MenuCommandsFixture.h"

#include "BKXPlayer/src/Online/CLobbyParameterAndQuery.h"
#include "platform/app/NSBundle.h"
#include "tests/support/TempSandbox.h"
#include "tests/vantor/CapturingLogSink.h"

#include <gmock/gmock.h>

namespace menucommandstest {
namespace {

using ::testing::ElementsAre;

// Runs menu commands as Lua chunks and checks what they leave in the match selection, the session,
// the lobby and the widgets. SetUp provides a four-map catalogue and the lobby parameter file;
// each test then loads a screen, presets the state its commands read, runs a script and compares
// the results. Loading menus resets the selection, so a test changes the selection only after its
// screen is loaded. Several tests run their commands in sequence on one state, so later
// expectations depend on the earlier steps.
class MenuMatchSetupCommandsTest : public MenuCommandsTest {
protected:
    void TearDown() override {
        // The bundle directory is a static setting that outlives the fixture. It is cleared here,
        // while m_sandbox still exists, so that the next test does not inherit the path of a
        // removed directory.
        platform::app::NSBundle::setSandboxDirectory("");
        MenuCommandsTest::TearDown();
    }

    // Maps: mp_a (modes 0 and 2), mp_b (mode 2), mp_c (modes 0 and 7), mp_d (mode 2).
    void SetUp() override {
        MenuCommandsTest::SetUp();
        // The game's three lobby parameters (tournament, map, mode), compared as texts.
        m_sandbox.Write("Vesk3.app/oconf.bar", "PRX: 18154\nGAME_PARAM_COUNT: 3\nGAME_PARAM_TYPE: 2|2|2\n");
        // The directory is set only after the parameter file is written, so a reader of the bundle
        // finds the file in place.
        platform::app::NSBundle::setSandboxDirectory(m_sandbox.Root().string());
        CComponentMPLevels multiplayer;
        multiplayer.firstEntry = 0;
        // The mode mask is not simply one shifted by the mode number: mode 0 is bit 0x02, mode 2
        // is bit 0x08 and mode 7 is bit 0x01. So 0x01 | 0x02 puts mp_c in modes 0 and 7.
        multiplayer.levels = {MultiplayerLevel("mp_a", 900, 0x02 | 0x08), MultiplayerLevel("mp_b", 901, 0x08),
                              MultiplayerLevel("mp_c", 902, 0x01 | 0x02), MultiplayerLevel("mp_d", 903, 0x08)};
        BuildCatalogue(CComponentGameLevels{}, multiplayer);
    }

    // The setup screen: the mode button, the limit buttons with all their options, the level names and the
    // switches.
    void LoadSetupScreen(const std::vector<int32_t>& modeOptions) {
        CMenusWriter writer;
        writer.AddScreen(kScreenId);
        writer.AddWidget(CMenuAnimatedButton::kKind, OptionButton(150342, modeOptions));
        // The order matters, because tests select by index: 667 is 5 minutes, 668 is 10 and 669 is
        // 15, while 666, no time limit, comes last.
        writer.AddWidget(CMenuAnimatedButton::kKind, OptionButton(150343, {667, 668, 669, 670, 666}));
        // Option 656 stands for no score limit and comes first; 657 gives 3 and 658 gives 5.
        const std::vector<int32_t> scores{656, 657, 658, 659, 660, 661, 662, 663};
        const std::vector<int32_t> players{645, 646, 647, 648, 649, 650, 651, 652, 653, 654, 655};
        // Three buttons carry the same scores because the commands show one of them according to
        // the mode and hide the other two. The two player buttons below work the same way.
        for (const int32_t id : {150348, 150349, 150350}) {
            writer.AddWidget(CMenuAnimatedButton::kKind, OptionButton(id, scores));
        }
        for (const int32_t id : {150344, 150351}) {
            writer.AddWidget(CMenuAnimatedButton::kKind, OptionButton(id, players));
        }
        writer.AddWidget(CMenuAnimatedButton::kKind, OptionButton(150346, {}));
        for (const int32_t id : {150347, 150341}) {
            writer.AddWidget(CMenuText::kKind, TextWidget(id));
        }
        for (const int32_t id : {150359, 150360, 150361, 150363, 150364, 150365, 150366, 9005, 9006, 9023}) {
            writer.AddWidget(CMenuSwitch::kKind, SwitchWidget(id));
        }
        LoadMenus(writer);
    }

    CMenuAnimatedButton& Button(int32_t id) { return Get<CMenuAnimatedButton>(id); }
    bool SwitchOn(int32_t id) { return Get<CMenuSwitch>(id).IsOn(); }
    // The found widget is used without a null check, here and in Visible, so the id must be on the
    // loaded screen.
    bool Enabled(int32_t id) { return menus->FindWidget(id)->IsEnabled(); }
    bool Visible(int32_t id) { return menus->FindWidget(id)->IsVisible(); }
    // The lines logged while the script ran that hold the text.
    int32_t LoggedLines(const std::string& script, const std::string& text) {
        // The sink lives only for this call, so lines logged earlier are not counted. A message
        // counts once even if it holds the text twice.
        vantor::testing::ScopedCapturingLogSink log;
        Run(script);
        int32_t lines = 0;
        for (const auto& message : log->messages) {
            lines += message.text.find(text) != std::string::npos ? 1 : 0;
        }
        return lines;
    }

    // A member is destroyed after TearDown has run, so the directory exists for as long as the
    // bundle points at it.
    tests::TempSandbox m_sandbox;
};

// Loading the menus starts a fresh selection, with the gyro flag of the player's settings.
TEST_F(MenuMatchSetupCommandsTest, LoadingTheMenusStartsAFreshSelection) {
    LoadEmptyScreen();
    // Each value differs from its fresh one, so that a field the reload failed to reset would
    // show.
    Run("Menu_SetMPGameMode(641) Menu_SetMPTimeLimit(5) Menu_SetMPAimAssist(true) Menu_SetOnlineGame(true) "
        "Menu_SetMPQuickPlayPriorityObjectIds(1, 2, 3, 4) Menu_OnClickMPQuickPlayPriorityButtonIdx(0)");
    // The flag is set before the reload because the fresh selection copies it at that moment.
    game->GetSettings().useGyro = true;
    ReloadMenus();
    const CMenuManager::SMatchSelection& selection = Selection();
    EXPECT_EQ(selection.gameMode, 0);
    EXPECT_EQ(selection.timeLimit, 0);
    EXPECT_FALSE(selection.aimAssist);
    EXPECT_FALSE(selection.onlineGame);
    EXPECT_EQ(selection.modeSlotCount, -1);
    EXPECT_EQ(selection.labelBaseId, -1);
    EXPECT_TRUE(selection.quickPlayModes.empty());
    EXPECT_TRUE(selection.useGyro);
}

// Covers both directions of the mode table and the map searches built on it. String ids do not run
// in step with mode numbers (mode 2 is 639, mode 3 is 638), so the conversion needs a table and
// not an offset.
TEST_F(MenuMatchSetupCommandsTest, ModesAndMapsFollowTheModeTable) {
    const struct {
        int32_t (*lookup)(int32_t);
        int32_t argument;
        int32_t expected;
    } tableCases[] = {
        {&CMenuManager::GetGameModeStringId, 2, 639},     {&CMenuManager::GetGameModeStringId, 3, 638},
        {&CMenuManager::GetGameModeStringId, 8, -1},      {&CMenuManager::GetGameModeStringId, -1, -1},
        {&CMenuManager::GetGameModeFromStringId, 641, 7}, {&CMenuManager::GetGameModeFromStringId, 644, -1},
        {&CMenuManager::GetGameModeFromStringId, 636, 0},
    };
    // -1 answers a mode or string id without an entry. Id 644 is one of these, although the room
    // filter offers it as an option.
    for (const auto& c : tableCases) {
        EXPECT_EQ(c.lookup(c.argument), c.expected) << c.argument;
    }

    LoadEmptyScreen();
    const struct {
        const char* expression;
        lua_Number expected;
    } cases[] = {
        {"Menu_GetMPLevelsCount()", 4},
        {"Menu_GetMPLevelStringId(1)", 901},
        {"Menu_GetMPLevelStringId(4)", -1},
        {"Menu_IsMPLevelAvaiableForGameModeStrId(0, 639)", 1},
        {"Menu_IsMPLevelAvaiableForGameModeStrId(1, 636)", 0},
        {"Menu_IsMPLevelAvaiableForGameModeStrId(-1, 639)", 0},
        {"Menu_IsMPLevelAvaiableForGameModeStrId(0, 644)", 0},
        {"Menu_GetFirstMPLevelAvaiableForGameModeStrId(641)", 2},
        {"Menu_GetFirstMPLevelAvaiableForGameModeStrId(637)", -1},
        {"Menu_GetNextMPLevelAvaiableForGameModeStrId(1, 639)", 3},
        {"Menu_GetNextMPLevelAvaiableForGameModeStrId(3, 639)", -1},
        {"Menu_GetNextMPLevelAvaiableForGameModeStrId(2, 636)", -1},
        {"Menu_GetPrevMPLevelAvaiableForGameModeStrId(3, 639)", 1},
        {"Menu_GetPrevMPLevelAvaiableForGameModeStrId(0, 636)", -1},
        {"Menu_GetPrevMPLevelAvaiableForGameModeStrId(99, 636)", 2},
        {"Menu_GetNextMPLevelAvaiableForGameModeStrId(1e12, 639)", -1},
        {"Menu_GetPrevMPLevelAvaiableForGameModeStrId(-1e12, 639)", -1},
    };
    // The searches exclude the given index and do not wrap round. For 639 (mode 2) the next after
    // 1 is 3, as mp_c lacks that mode, and after 3 there is none. Going back from 99 for 636
    // starts at the end of the list and finds mp_c at 2. The 1e12 arguments do not fit an int32_t
    // and must still give -1.
    for (const auto& c : cases) {
        Run(std::string("v = ") + c.expression);
        EXPECT_EQ(Number("v"), c.expected) << c.expression;
    }
    // The sprite name is the level's name with a fixed ending, and an index outside the list reads
    // as an empty text.
    Run("a = Menu_GetMPLevelSprite(2) b = Menu_GetMPLevelSprite(-1)");
    EXPECT_EQ(Text("a"), "mp_c_menu.bsprite");
    EXPECT_EQ(Text("b"), "");
}

TEST_F(MenuMatchSetupCommandsTest, TheCommandsKeepTheChoicesInTheMatchSelection) {
    LoadEmptyScreen();
    Run("Menu_SetMPGameMode(639) mode = Menu_GetMPGameMode()");
    EXPECT_EQ(Number("mode"), 2) << "the number, not the string id";
    // An unknown string id overwrites the earlier mode 2 with -1 instead of leaving it.
    Run("Menu_SetMPGameMode(644) mode = Menu_GetMPGameMode()");
    EXPECT_EQ(Number("mode"), -1);
    Run("Menu_SetMPLevel(3) Menu_SetMPTimeLimit(15) Menu_SetMPFragLimit(50) Menu_SetMPMaxPlayers(6) "
        "level = Menu_GetMPLevel()");
    EXPECT_EQ(Number("level"), 3);
    EXPECT_EQ(Selection().timeLimit, 15);
    EXPECT_EQ(Selection().scoreLimit, 50);
    EXPECT_EQ(Selection().maxPlayers, 6);

    // The command names are built from the suffix, so the setter and getter of a choice must share
    // it. Switching on first proves that the nil afterwards clears the flag, since Lua treats nil
    // as false.
    for (const char* name : {"AimAssist", "FriendlyFire", "WeaponsStay", "AutoBalance", "KillChains", "PrivateMatch"}) {
        const std::string set = std::string("Menu_SetMP") + name;
        const std::string get = std::string("Menu_GetMP") + name;
        Run(set + "(true) on = " + get + "() " + set + "(nil) off = " + get + "()");
        EXPECT_EQ(Number("on"), 1) << name;
        EXPECT_EQ(Number("off"), 0) << name;
    }
    Run("Menu_SetServer(true) Menu_SetClient(false) server = Menu_IsServer() client = Menu_IsClient()");
    EXPECT_EQ(Number("server"), 1);
    EXPECT_EQ(Number("client"), 0);
}

// The three connection commands share one game kind: 0 for none, 1 for local, 2 for Bluetooth and
// 3 for online. Setting true replaces whatever kind is there, while setting false resets to 0 only
// if the kind is the command's own.
TEST_F(MenuMatchSetupCommandsTest, AConnectionFlagClearsOnlyItsOwnGameKind) {
    LoadEmptyScreen();
    session.SetGameKind(GameMpManager::GAME_KIND_ONLINE);
    const struct {
        const char* script;
        int32_t kind;
    } steps[] = {
        {"Menu_SetLocalGame(false)", 3}, {"Menu_SetBtGame(true)", 2},    {"Menu_SetOnlineGame(false)", 2},
        {"Menu_SetBtGame(false)", 0},    {"Menu_SetLocalGame(true)", 1}, {"Menu_SetOnlineGame(true)", 3},
        {"Menu_SetLocalGame(false)", 3},
    };
    // The steps build on each other. From 3, local off leaves 3, Bluetooth on gives 2, online off
    // leaves 2 and only Bluetooth off gives 0.
    for (const auto& step : steps) {
        Run(step.script);
        EXPECT_EQ(session.GetGameKind(), step.kind) << step.script;
    }
    // The last step left the kind at 3, so only the online query answers 1. Whether Bluetooth is
    // available is separate from the kind.
    session.SetBluetoothAvailable(false);
    Run("bt = Menu_IsBtGame() online = Menu_IsOnlineGame() wifi = Menu_IsLocalGame() available = Menu_BTAvailable()");
    EXPECT_EQ(Number("bt"), 0);
    EXPECT_EQ(Number("online"), 1);
    EXPECT_EQ(Number("wifi"), 0);
    EXPECT_EQ(Number("available"), 0);
    session.SetBluetoothAvailable(true);
    Run("available = Menu_BTAvailable()");
    EXPECT_EQ(Number("available"), 1);
}

// The time and score commands look at each other's limit: a button may rest on "no limit" only
// while the other limit is set. Otherwise the command advances the button itself to an option that
// gives a limit.
TEST_F(MenuMatchSetupCommandsTest, LimitButtonsMoveOnUntilTheMatchHasALimit) {
    CMenusWriter writer;
    writer.AddScreen(kScreenId);
    // Unlike on the setup screen, 666 comes first here, so the button starts on "no time limit".
    writer.AddWidget(CMenuAnimatedButton::kKind, OptionButton(150343, {666, 667, 668}));
    writer.AddWidget(CMenuAnimatedButton::kKind, OptionButton(150348, {656, 657}));
    writer.AddWidget(CMenuAnimatedButton::kKind, OptionButton(7001, {600, 601})); // names no limit
    writer.AddWidget(CMenuAnimatedButton::kKind, OptionButton(7002, {}));
    writer.AddWidget(CMenuAnimatedButton::kKind, OptionButton(7003, {646, 655, 700}));
    LoadMenus(writer);

    // No score limit: the time button leaves "no time limit" for its next option.
    Run("Menu_UptateMPTimeLimitFromObject(150343)");
    // Option 666 gives 0 and the fresh score limit is 0 too, so the button moves to index 1, where
    // 667 gives 5 minutes.
    EXPECT_EQ(Selection().timeLimit, 5);
    EXPECT_EQ(Button(150343).GetOptionIndex(), 1);
    // With a score limit, "no time limit" stands.
    Button(150343).SelectOptionAt(0);
    Selection().scoreLimit = 10;
    Run("Menu_UptateMPTimeLimitFromObject(150343)");
    EXPECT_EQ(Selection().timeLimit, 0);
    EXPECT_EQ(Button(150343).GetOptionIndex(), 0);

    // Neither limit: the score button moves on to a score, and shows the mode's goal and the number.
    Selection().scoreLimit = 0;
    // The mode is set because the button's text depends on it. The time limit is still 0 from the
    // step above, which is what makes the command search for a score.
    Selection().gameMode = 0;
    Run("Menu_UptateMPScoreLimitFromObject(150348)");
    EXPECT_EQ(Selection().scoreLimit, 3);
    EXPECT_EQ(Button(150348).GetOptionIndex(), 1);
    EXPECT_EQ(Button(150348).GetCustomText(), "S1777 3");

    // Buttons offering no limit at all end after one turn of their options, with one log line each.
    for (const int32_t id : {7001, 7002}) {
        SCOPED_TRACE(id);
        // Both limits are cleared on each turn, because a limit left in either would let "no
        // limit" stand and the search would not run.
        Selection().timeLimit = 0;
        Selection().scoreLimit = 0;
        EXPECT_EQ(LoggedLines("Menu_UptateMPTimeLimitFromObject(" + std::to_string(id) + ")", "offers no"), 1);
        EXPECT_EQ(Selection().timeLimit, 0);
        EXPECT_EQ(LoggedLines("Menu_UptateMPScoreLimitFromObject(" + std::to_string(id) + ")", "offers no"), 1);
        EXPECT_EQ(Selection().scoreLimit, 0);
    }

    // A missing button changes nothing.
    Selection().timeLimit = 7;
    Selection().scoreLimit = 9;
    Selection().maxPlayers = 4;
    Run("Menu_UptateMPTimeLimitFromObject(99) Menu_UptateMPScoreLimitFromObject(99) "
        "Menu_UptateMPMaxPlayersFromObject(99)");
    EXPECT_EQ(Selection().timeLimit, 7);
    EXPECT_EQ(Selection().scoreLimit, 9);
    EXPECT_EQ(Selection().maxPlayers, 4);

    // Option 646 gives 3 players and 655 gives 12, so the count is the id less 643. Option 700
    // lies outside that range and gives 2.
    const int32_t players[] = {3, 12, 2};
    for (int32_t option = 0; option < 3; ++option) {
        Button(7003).SelectOptionAt(option);
        Run("Menu_UptateMPMaxPlayersFromObject(7003)");
        EXPECT_EQ(Selection().maxPlayers, players[option]) << option;
    }
}

// The quick-play list holds mode numbers in order of rank, starting from rank 1. A slot with rank
// 0 is left out, and of two slots with equal rank the lower one counts.
TEST_F(MenuMatchSetupCommandsTest, QuickPlayTakesTheFirstSlotOfEachRank) {
    // Slot: mode label, rank (priority label 1000 + rank).
    const struct {
        int32_t label;
        int32_t rank;
    } slots[] = {{637, 2}, {641, 1}, {639, 1}, {999, 3}, {636, 0}};
    CMenusWriter writer;
    writer.AddScreen(kScreenId);
    for (int32_t slot = 0; slot < 5; ++slot) {
        // The two widgets of a slot are found by adding the slot number to a base id, so each
        // family needs consecutive ids.
        writer.AddWidget(CMenuAnimatedButton::kKind, LabelButton(7100 + slot, slots[slot].label));
        writer.AddWidget(CMenuAnimatedButton::kKind, LabelButton(7200 + slot, 1000 + slots[slot].rank));
    }
    LoadMenus(writer);

    // The arguments are the first mode widget, the first rank widget, the label id of rank 0 and
    // the number of slots.
    Run("Menu_SetMPQuickPlayPriorityObjectIds(7100, 7200, 1000, 5) before = Menu_IsMPQuickPlayGameModeSelected() "
        "Menu_PopulateMPQuickPlaySelectedGameModesArray() after = Menu_IsMPQuickPlayGameModeSelected()");
    EXPECT_EQ(Number("before"), 0);
    EXPECT_EQ(Number("after"), 1);
    // Rank 1 is slot 1 (641, mode 7), rank 2 is slot 0 (637, mode 1) and rank 3 is slot 3. Label
    // 999 names no mode, and its -1 is kept in the list as 255.
    EXPECT_THAT(Selection().quickPlayModes, ElementsAre(7, 1, 255)) << "slot 2 shares rank 1 with slot 1";

    // A click replaces the whole list with the mode of that slot, here 639 as mode 2, whatever its
    // rank.
    Run("Menu_OnClickMPQuickPlayPriorityButtonIdx(2)");
    EXPECT_THAT(Selection().quickPlayModes, ElementsAre(2));
    // Valid slots are 0 to 4, so both clicks fall outside and the list stays as it was.
    Run("Menu_OnClickMPQuickPlayPriorityButtonIdx(5) Menu_OnClickMPQuickPlayPriorityButtonIdx(-1)");
    EXPECT_THAT(Selection().quickPlayModes, ElementsAre(2));

    // Ids past the largest id, and ranks far away, find nothing and cost nothing.
    Run("Menu_SetMPQuickPlayPriorityObjectIds(1e12, 7200, -1e12, 5) Menu_PopulateMPQuickPlaySelectedGameModesArray()");
    EXPECT_TRUE(Selection().quickPlayModes.empty());
    // The rank widgets are now the ones out of reach. The populate command runs last, so the empty
    // list is its result and not that of the click.
    Run("Menu_SetMPQuickPlayPriorityObjectIds(7100, 1e12, 1000, 5) Menu_OnClickMPQuickPlayPriorityButtonIdx(1) "
        "Menu_PopulateMPQuickPlaySelectedGameModesArray()");
    EXPECT_TRUE(Selection().quickPlayModes.empty());
}

TEST_F(MenuMatchSetupCommandsTest, DefaultsFollowTheModeOnTheModeButton) {
    LoadSetupScreen({636, 641});
    Button(150342).SelectOptionAt(1); // 641
    Run("Menu_MPResetLevelSelectionDefaultsForCurrentGameMode()");
    EXPECT_EQ(Selection().gameMode, 7);
    // In mode 7 these limit buttons stay in view but are locked on their first option.
    for (const int32_t id : {150343, 150348, 150344}) {
        EXPECT_TRUE(Visible(id)) << id;
        EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_EQ(Button(id).GetOptionIndex(), 0) << id;
    }
    for (const int32_t id : {150349, 150350, 150351}) {
        EXPECT_FALSE(Visible(id)) << id;
    }
    EXPECT_TRUE(Selection().aimAssist);
    EXPECT_FALSE(Selection().killChains);
    EXPECT_FALSE(Selection().autoBalance);
    for (const int32_t id : {150361, 150365, 9005, 9006, 150366, 150364, 150360}) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    EXPECT_TRUE(SwitchOn(150359));
    EXPECT_TRUE(SwitchOn(150363));
    EXPECT_TRUE(Enabled(9023));

    // Free for all online: options 2, 2 and 10 give 15 minutes, 5 points and 12 players; kill chains forced on.
    Selection().onlineGame = true;
    Button(150342).SelectOptionAt(0); // 636
    Run("Menu_MPResetLevelSelectionDefaultsForCurrentGameMode()");
    EXPECT_EQ(Selection().gameMode, 0);
    EXPECT_EQ(Selection().timeLimit, 15);
    EXPECT_EQ(Selection().scoreLimit, 5);
    EXPECT_EQ(Selection().maxPlayers, 12);
    // The run for mode 7 disabled this button, so the second run has to enable it again rather
    // than rely on its loaded state.
    EXPECT_TRUE(Enabled(150343)) << "the limit buttons are enabled first";
    EXPECT_TRUE(Selection().killChains);
    EXPECT_TRUE(SwitchOn(150366));
    EXPECT_FALSE(Enabled(9005));
    EXPECT_TRUE(Enabled(150361));
}

// The room's text is eleven numbers and a name, parted by bars. The first five are map, mode,
// minutes, score and players, so 3|2|10|5|8 means map 3 in mode 2, with 10 minutes, 5 points and 8
// players.
TEST_F(MenuMatchSetupCommandsTest, TheReplayScreenTakesTheRoomsSettings) {
    LoadSetupScreen({636, 637, 639, 638, 642, 640, 643, 641});
    lobby->SetCurrentRoom({"3|2|10|5|8|1|0|1|1|0|0|room", false});
    Selection().mpLevel = 1;
    Run("Menu_SetReplayValues()");
    EXPECT_EQ(Selection().mpLevel, 1) << "without the replay flag nothing changes";

    // The same room is used again, so the flag alone makes the difference.
    session.SetReplay(true);
    Run("Menu_SetReplayValues()");
    const CMenuManager::SMatchSelection& selection = Selection();
    EXPECT_EQ(selection.mpLevel, 3);
    EXPECT_EQ(selection.gameMode, 2);
    EXPECT_EQ(selection.timeLimit, 10);
    EXPECT_EQ(selection.scoreLimit, 5);
    EXPECT_EQ(selection.maxPlayers, 8);
    EXPECT_TRUE(selection.aimAssist);
    EXPECT_FALSE(selection.weaponsStay);
    EXPECT_TRUE(selection.friendlyFire);
    EXPECT_TRUE(selection.autoBalance);
    EXPECT_FALSE(selection.killChains);
    EXPECT_TRUE(selection.privateMatch);

    // Map 3 is mp_d, whose name is string 903.
    EXPECT_EQ(Get<CMenuText>(150347).GetStringId(), 903);
    EXPECT_EQ(Get<CMenuText>(150341).GetStringId(), 903);
    // The settings are turned back into options: mode 2 selects 639, and 10 minutes selects 668.
    EXPECT_EQ(Button(150342).GetSelectedOptionId(), 639);
    EXPECT_FALSE(Enabled(150342));
    EXPECT_EQ(Button(150343).GetSelectedOptionId(), 668);
    // Mode 2 is a team mode: the team variants show, the others hide.
    EXPECT_TRUE(Visible(150350));
    EXPECT_EQ(Button(150350).GetSelectedOptionId(), 658);
    EXPECT_FALSE(Visible(150348));
    EXPECT_FALSE(Visible(150349));
    EXPECT_TRUE(Visible(150351));
    EXPECT_EQ(Button(150351).GetSelectedOptionId(), 651);
    EXPECT_FALSE(Enabled(150351));
    EXPECT_FALSE(Visible(150344));
    EXPECT_TRUE(SwitchOn(150363));
    EXPECT_FALSE(SwitchOn(150365));
    EXPECT_TRUE(SwitchOn(150364));
    EXPECT_FALSE(SwitchOn(150366));
    EXPECT_TRUE(SwitchOn(9023));
    EXPECT_FALSE(Enabled(9023));

    // Texts the peers could not have sent are refused whole, with a log line.
    const char* refused[] = {
        "1|2|10|5|8|1|0|1|1|0|0|0123456789012345678901234567890123456789012345678901234567890",
        "1|2|10",
        "1|x|10|5|8|1|0|1|1|0|0|room",
        "1|2|99999999999|5|8|1|0|1|1|0|0|room",
        "",
    };
    // All but the empty text start with map 1 or fail later on, so a map still at 3 proves that
    // nothing is stored before the whole text has been accepted. The faults are an overlong name,
    // missing fields, a letter in a number and a number too large for 32 bits.
    for (const char* text : refused) {
        lobby->SetCurrentRoom({text, true});
        EXPECT_EQ(LoggedLines("Menu_SetReplayValues()", "room settings refused"), 1) << text;
        EXPECT_EQ(Selection().mpLevel, 3) << text;
        EXPECT_TRUE(Selection().privateMatch) << text;
    }
    // A leading sign is accepted: +0 reads as 0, and -1 as the mode -1.
    lobby->SetCurrentRoom({"+0|-1|0|0|2|0|0|0|0|0|0|" + std::string(39, 'r'), true});
    Run("Menu_SetReplayValues()");
    EXPECT_EQ(Selection().mpLevel, 0) << "39 characters are taken";
    EXPECT_EQ(Selection().gameMode, -1);
}

TEST_F(MenuMatchSetupCommandsTest, FiltersBuildTheRoomSearch) {
    CMenusWriter writer;
    writer.AddScreen(kScreenId);
    writer.AddWidget(CMenuSwitch::kKind, SwitchWidget(150391));
    writer.AddWidget(CMenuAnimatedButton::kKind, OptionButton(150392, {644, 639}));
    writer.AddWidget(CMenuAnimatedButton::kKind, LabelButton(150393, 902));
    LoadMenus(writer);
    // A tournament other than 0 is set so that the search can be seen to clear it.
    hub.SetTournamentId(5);

    Run("Menu_ApplyFilters()");
    EXPECT_EQ(lobby->GetGameParameterQuery(), nullptr) << "not an online game";
    EXPECT_TRUE(lobby->requests.empty());

    Selection().onlineGame = true;
    Button(150392).SelectOptionAt(1);
    // Option 639 gives mode 2, and label 902 is the name of map 2. With the tournament cleared,
    // the three parameters are the texts 0, 2 and 2.
    Run("Menu_ApplyFilters()");
    EXPECT_EQ(hub.GetTournamentId(), 0);
    const CLobbyParameterAndQuery* query = lobby->GetGameParameterQuery();
    ASSERT_NE(query, nullptr);
    const struct {
        int32_t index;
        const char* text;
    } parameters[] = {{0, "0"}, {1, "2"}, {2, "2"}};
    for (const auto& parameter : parameters) {
        ASSERT_NE(query->GetParameter(parameter.index), nullptr) << parameter.index;
        EXPECT_EQ(query->GetParameter(parameter.index)->kind, CLobbyParameterAndQuery::kKindText);
        EXPECT_EQ(query->GetParameter(parameter.index)->text, parameter.text) << parameter.index;
    }
    EXPECT_EQ(lobby->GetLobbyState(), 6);
    EXPECT_EQ(lobby->GetLobbySubState(), 3);

    // Any mode, friends only.
    Button(150392).SelectOptionAt(0);
    Get<CMenuSwitch>(150391).SetOn(true);
    Run("Menu_ApplyFilters()");
    query = lobby->GetGameParameterQuery();
    ASSERT_NE(query, nullptr);
    // Option 644 stands for any mode, so the mode parameter is left out of the query instead of
    // being sent as -1.
    EXPECT_EQ(query->GetParameter(2), nullptr);
    EXPECT_EQ(lobby->GetLobbyState(), 7);
    // The list covers the whole test: the offline run added nothing, the first online search asked
    // for the room list and the second for friends' rooms.
    EXPECT_THAT(lobby->requests, ElementsAre("room list", "friend rooms 1"));
}

} // namespace
} // namespace menucommandstest
