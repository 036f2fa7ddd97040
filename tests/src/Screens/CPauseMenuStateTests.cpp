// The pause screen: its layout on the 960 x 640 design, the way between its pages, the sounds of opening and
// leaving it, the settings its option pages change and the music preview of the sound page.
#include "Screens/CPauseMenuState.h"

#include "HUD/CButtonSpr.h"
#include "HUD/CRootTouchZone.h"
#include "HUD/CFloatSlider.h"
#include "HUD/CObjectivesPage.h"
#include "HUD/CTab.h"
#include "HUD/CTabBar.h"
#include "HUD/CSpriteManager.h"
#include "Level/CLevel.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Screens/CLoadingState.h"
#include "Menu/CButtonList.h"
#include "Menu/CMessageLogList.h"
#include "Menu/CMenuManager.h"
#include "Menu/CCircularSweep.h"
#include "Multiplayer/Comms.h"
#include "Player/CWeaponUpgrades.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CConsumableInventory.h"
#include "Screens/CConfirmDialogState.h"
#include "Screens/CControlsCustomizeState.h"
#include "Screens/CGameSettings.h"
#include "Screens/CMissionCompleteState.h"
#include "Screens/CheatsFlag.h"
#include "Screens/PauseMenuLayout.h"
#include "Sound/CSoundManager.h"
#include "tests/src/HUD/HudTestSupport.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/src/Screens/ScreensTestGame.h"

#include "bkot/TrackingManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Records what the pause screen asks of the sound output; a sound plays until it is stopped.
class RecordingSounds : public CSoundManager {
public:
    // Each entry is the name and the fade-in joined by a colon, for example "m_about.wav:500", so
    // a test checks both with one string. The returned handle is 1 for each sound, as nothing here
    // tells sounds apart by it.
    int64_t PlaySoundByName(const std::string& name, int /*loop*/, int fadeInMs) override {
        played.push_back(name + ":" + std::to_string(fadeInMs));
        playing.insert(name);
        return 1;
    }
    // The id is the name's position in the list. An unknown name gives the list's size, 2 here,
    // which StopSoundAll turns away, so asking for a sound that is not listed does no harm.
    int32_t GetSoundId(const std::string& name) const override {
        const auto found = std::find(names.begin(), names.end(), name);
        return static_cast<int32_t>(found - names.begin());
    }
    bool IsSoundNamePlaying(const std::string& name) const override { return playing.count(name) != 0; }
    // A name is held once in the set however often it was started, so a single stop ends it. The
    // entry written has the same form as in PlaySoundByName, here with the fade-out.
    void StopSoundAll(int32_t soundId, int fadeMs) override {
        if (soundId < 0 || static_cast<size_t>(soundId) >= names.size()) {
            return; // a sound the recording does not know (the loading screen's title music)
        }
        const std::string& name = names[static_cast<size_t>(soundId)];
        stopped.push_back(name + ":" + std::to_string(fadeMs));
        playing.erase(name);
    }
    void PauseAllSounds() override { ++pauses; }
    void ResumeAllSounds() override { ++resumes; }
    // Volume changes are dropped; the tests check the settings' values instead.
    void SetGroupGain(int32_t /*groupMask*/, float /*gain*/, float /*fadeSeconds*/) override {}
    // The calls are kept in order, so a test can see both the value and that it was passed on
    // once.
    void SetEnabled(bool enabled) override { enabledCalls.push_back(enabled); }
    // Takes the full entry with its fade: "m_about.wav" without ":500" would count 0.
    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(played.begin(), played.end(), entry));
    }

    // The order fixes the ids: the music preview is 0 and the button sound is 1. A sound that a
    // test wants to see stopped has to be listed, otherwise StopSoundAll ignores it and it stays
    // in the playing set.
    std::vector<std::string> names = {"m_about.wav", "sfx_i_button.wav"};
    std::vector<std::string> played;
    std::vector<std::string> stopped;
    // A sound leaves this set when it is stopped and never by itself, since the recording knows no
    // length. Code that waits for a sound to end on its own would wait for ever.
    std::set<std::string> playing;
    std::vector<bool> enabledCalls;
    int pauses = 0;
    int resumes = 0;
};

// A session over the local network or online.
class Session : public GameMpManager {
public:
    // The second argument of the transport chooses the local network (true) or online play
    // (false), which is what the buying test tells apart.
    explicit Session(bool local) { m_transport = std::make_unique<Comms>(false, local); }
};

class CPauseMenuStateTest : public ::testing::Test {
protected:
    // The level's state and the pause screen on top of it.
    CPauseMenuState* OpenPauseScreen() {
        // The 2 makes the counting state pass for the level's state; the test about leaving uses
        // one without it as the screen in between.
        game.Stack().PushState(new CountingState(nullptr, 2));
        auto* pause = new CPauseMenuState();
        game.Stack().PushState(pause);
        return pause;
    }
    // One update in which the button counts as released on. A button whose screen leaves goes with it.
    void Press(CButton* button, bool leaves = false) {
        // A failed ASSERT returns from this helper only, and the calling test goes on. It keeps a
        // missing button from being used here.
        ASSERT_NE(button, nullptr);
        // The forced activation must last for exactly one update. Left on, the same button would
        // act again in the next one. When the press closes the screen the button is gone after the
        // update, so the caller passes leaves and the flag is not written to it.
        button->SetActivationForced(true);
        game.Stack().UpdateTop();
        if (!leaves) {
            button->SetActivationForced(false);
        }
    }

    // Members are destroyed from the last to the first. The game with its stack therefore goes
    // before the sounds, menus and sprites, and states still open at the end of a test can use
    // them while they leave.
    RecordingSounds sounds;
    CMenuManager menus;
    CSpriteManager sprites;
    ScreensTestGame game;
};

TEST(PauseMenuLayoutTest, ThePanelIsScaledEvenlyAndCentredAlongTheSideLeftOver) {
    // The scale is the smaller of the two ratios to 960 x 640. For 1136 x 640 that is 1, and the
    // 176 pixels left over give an offset of 88. For 1024 x 768 it is 1024 / 960; the panel is
    // then about 682.7 high, and half of the remaining 85.3 is cut to 42.
    const struct {
        int32_t width;
        int32_t height;
        float scale;
        int32_t offsetX;
        int32_t offsetY;
    } cases[] = {
        {960, 640, 1.0f, 0, 0},         // the design itself
        {1136, 640, 1.0f, 88, 0},       // wider: centred across
        {1024, 768, 1024.0f / 960.0f, 0, 42}, // taller: centred down
        {480, 320, 0.5f, 0, 0},
    };
    for (const auto& entry : cases) {
        const SPauseMenuLayout layout = ComputePauseMenuLayout(static_cast<float>(entry.width) / 480.0f,
                                                               static_cast<float>(entry.height) / 320.0f, entry.width,
                                                               entry.height);
        EXPECT_FLOAT_EQ(layout.scale, entry.scale) << entry.width;
        EXPECT_EQ(layout.offsetX, entry.offsetX) << entry.width;
        EXPECT_EQ(layout.offsetY, entry.offsetY) << entry.width;
        // The step is cut to a whole number as well: at 1024 x 768 it is 72 * 1.0667 = 76.8, which
        // gives 76.
        EXPECT_EQ(layout.rowStep, static_cast<int32_t>(72 * entry.scale)) << entry.width;
        EXPECT_EQ(layout.mainClip.bottom, layout.pageClip.bottom) << entry.width;
        // The titles are centred on the screen shifted by the offset, right of the panel's centre on wide screens.
        EXPECT_EQ(layout.titleX, entry.offsetX + entry.width / 2) << entry.width;
    }
    // On the wide screen the scale is 1, so a position is its place in the design plus the offset
    // of 88: the resume button, for example, lies at 88 + 565 = 653.
    const SPauseMenuLayout wide = ComputePauseMenuLayout(1136.0f / 480.0f, 2.0f, 1136, 640);
    EXPECT_EQ(wide.resumeMainX, 88 + 565);
    EXPECT_EQ(wide.pageClip.left, 88 + 100);
    EXPECT_EQ(wide.pageClip.right, 88 + 848);
}

// To the right the order is 4, 5, 2 and back to 4, and to the left it is the reverse. A value
// outside the three, such as 0 or 3, leads to 4 in both directions, so a setting that holds one
// returns to the cycle with the first press.
TEST(PauseMenuLayoutTest, TheLayoutPageCyclesThroughItsThreeLayouts) {
    const struct {
        int32_t from;
        int32_t left;
        int32_t right;
    } cases[] = {{4, 2, 5}, {2, 5, 4}, {5, 4, 2}, {0, 4, 4}, {3, 4, 4}};
    for (const auto& entry : cases) {
        EXPECT_EQ(CPauseMenuState::NextLayoutLeft(entry.from), entry.left) << entry.from;
        EXPECT_EQ(CPauseMenuState::NextLayoutRight(entry.from), entry.right) << entry.from;
    }
}

TEST_F(CPauseMenuStateTest, LeavingDirectlyAboveTheLevelResumesTheSoundsAndAlwaysPlaysTheUnpauseSound) {
    // Popping onto the level's state resumes the sounds once. With another screen in between they
    // stay paused, since the level is not what the player returns to, but the unpause sound is
    // played in both cases.
    const struct {
        bool screenBetween;
        int resumes;
    } cases[] = {{false, 1}, {true, 0}};
    for (const auto& entry : cases) {
        // Both cases share one recording, so what opening and leaving noted in the first has to go
        // before the second.
        sounds.resumes = 0;
        sounds.played.clear();
        game.Stack().PushState(new CountingState(nullptr, 2));
        if (entry.screenBetween) {
            game.Stack().PushState(new CountingState());
        }
        // Pushed by hand and not through OpenPauseScreen, because the extra screen has to lie
        // between the level's state and the pause screen.
        game.Stack().PushState(new CPauseMenuState());
        game.Stack().PopState();
        EXPECT_EQ(sounds.resumes, entry.resumes) << entry.screenBetween;
        EXPECT_EQ(sounds.Count("sfx_menu_unpause.wav:0"), 1) << entry.screenBetween;
        game.Stack().Clear();
    }
}

TEST_F(CPauseMenuStateTest, TheResumeButtonPopsTheScreenAndTheLayoutChosenReachesTheSettings) {
    CGameSettings* settings = CGameSettings::Get();
    ASSERT_NE(settings, nullptr);
    // Set before the screen is opened, since the screen works on a copy of the value.
    settings->controlScheme = 2;
    CPauseMenuState* pause = OpenPauseScreen();
    // The way to the layout page takes one press, and so one update, for each page: options, then
    // the third row of its hub for the controls, then the layout row.
    Press(pause->GetCommandButton(CPauseMenuState::COMMAND_OPTIONS));
    Press(pause->GetOptionControls().hub[2]);
    Press(pause->GetOptionControls().layoutPage);
    ASSERT_EQ(pause->GetPage(), CPauseMenuState::PAGE_CONTROLS_LAYOUT);
    EXPECT_EQ(pause->GetLayoutPicture(), 159);
    Press(pause->GetOptionControls().layoutRight);
    // One step to the right of layout 2 is 4, as in the cycle checked above.
    EXPECT_EQ(pause->GetControlsLayout(), 4);
    EXPECT_EQ(settings->controlScheme, 2) << "the working copy is written back only when the screen leaves";
    // The press pops the screen and the button with it, hence the second argument.
    Press(pause->GetResumeButton(), true);
    // Index 0 is the level's state, the only one left on the stack.
    EXPECT_EQ(game.Stack().GetTopIndex(), 0);
    EXPECT_EQ(settings->controlScheme, 4);
}

// The pause screen on the design's 960 x 640 screen, touched through a root zone as a finger would: every control,
// the lists themselves too, takes touches anywhere on that screen.
class CPauseMenuTouchTest : public ::testing::Test {
protected:
    CPauseMenuState* OpenPauseScreen() {
        game.Stack().PushState(new CountingState(nullptr, 2));
        auto* pause = new CPauseMenuState();
        game.Stack().PushState(pause);
        return pause;
    }
    // A press and a release in the middle of the box; nothing of the screen updates in between.
    void Tap(const CButton& button, bool release = true) {
        // The touch goes to the root zone and not to the button, so the zones decide who gets it.
        // The point is taken from the button's box even when the button is hidden, which is what
        // the test on hidden rows needs.
        const CButton::Rect box = button.GetTouchRect();
        const CTouchZone::Point middle{static_cast<int16_t>((box.x0 + box.x1) / 2),
                                       static_cast<int16_t>((box.y0 + box.y1) / 2)};
        root.OnTouchBegan(middle, &finger);
        if (release) {
            root.OnTouchEnded(middle, &finger);
        }
    }

    // Declared first so that the screen size is in force while the members below are built, and
    // until they are gone again.
    ScreenSizeScope screen{960, 640};
    RecordingSounds sounds;
    CMenuManager menus;
    CSpriteManager sprites;
    ScreensTestGame game{{960, 640}};
    CRootTouchZone root{0, 0, 960, 640};
    // Only the address is used: it marks the beginning and the end of a touch as the same finger.
    int finger = 0;
};

TEST_F(CPauseMenuTouchTest, RowsOfHiddenPagesNeitherTakeATouchNorActLater) {
    // The cheats page is built only while cheats are on, so the flag has to be set before the
    // screen opens. It is not part of the fixture and is cleared at the end, as other tests count
    // on it being off.
    SetCheatsActivated(true);
    CPauseMenuState* pause = OpenPauseScreen();
    // The main page is left out because it is the one showing at the start.
    const int32_t hiddenPages[] = {CPauseMenuState::PAGE_OPTIONS,         CPauseMenuState::PAGE_SOUND,
                                   CPauseMenuState::PAGE_CONTROLS,        CPauseMenuState::PAGE_GAME_OPTIONS,
                                   CPauseMenuState::PAGE_CONTROLS_LAYOUT, CPauseMenuState::PAGE_CHEATS};
    std::vector<const CButton*> hiddenRows;
    for (int32_t page : hiddenPages) {
        const CButtonList* list = pause->GetPageList(page);
        ASSERT_NE(list, nullptr) << page;
        for (size_t i = 0; i < list->GetChildCount(); ++i) {
            hiddenRows.push_back(list->GetChild(i));
        }
    }
    // Keeps the loops below from passing just because they had nothing to go through.
    ASSERT_GT(hiddenRows.size(), 10u);
    for (const CButton* row : hiddenRows) {
        EXPECT_FALSE(row->IsEnabled());
        // The press is held without a release so that IsPressed can be looked at. The tapped point
        // may lie in the box of another page's row as well, so the inner loop checks all hidden
        // rows and not just the one aimed at.
        Tap(*row, false);
        for (const CButton* other : hiddenRows) {
            EXPECT_FALSE(other->IsPressed()) << "a tap on a hidden row's box pressed a hidden row";
        }
        // Ends the touch, so that the next row starts with a new press by the same finger.
        root.OnTouchEnded({0, 0}, &finger);
    }
    // Shown at last, no page runs what a tap on its hidden rows would have done.
    for (int32_t page : {CPauseMenuState::PAGE_OPTIONS, CPauseMenuState::PAGE_CHEATS}) {
        // This time the taps are complete. A row that remembered one would act in the first update
        // after its page shows and lead away from it, so the page and the top state are checked
        // after exactly that update.
        for (const CButton* row : hiddenRows) {
            Tap(*row);
        }
        pause->SetPage(page);
        game.Stack().UpdateTop();
        EXPECT_EQ(pause->GetPage(), page);
        EXPECT_TRUE(game.Stack().GetTop() == pause);
        pause->GoBack();
    }
    // The shown page's rows answer a finger before the list under them, the first time it shows and again.
    pause->SetPage(CPauseMenuState::PAGE_OPTIONS);
    Tap(*pause->GetOptionControls().hub[1]);
    game.Stack().UpdateTop();
    EXPECT_EQ(pause->GetPage(), CPauseMenuState::PAGE_SOUND);
    // Two steps back, from the sound page to the options and from there to the main page, whose
    // rows have been hidden and must answer a finger again.
    pause->GoBack();
    pause->GoBack();
    Tap(*pause->GetCommandButton(CPauseMenuState::COMMAND_QUIT));
    game.Stack().UpdateTop();
    EXPECT_TRUE(game.Stack().GetTop()->IsType(CConfirmDialogState::kTypeId));
    SetCheatsActivated(false);
}

// The store pages differ: the busy page leads back to the store, while the unavailable page leads
// straight to the main page, since there is no store to return to.
TEST_F(CPauseMenuStateTest, EveryPageGoesBackToItsParentAndOnlyTheMainPageHasNoBackButton) {
    const struct {
        int32_t page;
        int32_t parent;
    } cases[] = {
        {CPauseMenuState::PAGE_OPTIONS, CPauseMenuState::PAGE_MAIN},
        {CPauseMenuState::PAGE_MISSION, CPauseMenuState::PAGE_MAIN},
        {CPauseMenuState::PAGE_SOUND, CPauseMenuState::PAGE_OPTIONS},
        {CPauseMenuState::PAGE_CONTROLS, CPauseMenuState::PAGE_OPTIONS},
        {CPauseMenuState::PAGE_GAME_OPTIONS, CPauseMenuState::PAGE_OPTIONS},
        {CPauseMenuState::PAGE_CONTROLS_LAYOUT, CPauseMenuState::PAGE_CONTROLS},
        {CPauseMenuState::PAGE_STORE_BUSY, CPauseMenuState::PAGE_STORE},
        {CPauseMenuState::PAGE_STORE_UNAVAILABLE, CPauseMenuState::PAGE_MAIN},
    };
    CPauseMenuState* pause = OpenPauseScreen();
    // Checked before any SetPage, so this is the state the screen opens in.
    EXPECT_FALSE(pause->GetBackButton()->IsEnabled());
    EXPECT_TRUE(pause->GetPageList(CPauseMenuState::PAGE_MAIN)->IsEnabled());
    for (const auto& entry : cases) {
        pause->SetPage(entry.page);
        EXPECT_TRUE(pause->GetBackButton()->IsEnabled()) << entry.page;
        EXPECT_FALSE(pause->GetCoinsButton()->IsEnabled()) << entry.page;
        // Not all pages have a list of buttons. For one without, GetPageList gives null and only
        // the back and coins buttons are checked.
        if (CButtonList* list = pause->GetPageList(entry.page)) {
            EXPECT_TRUE(list->IsEnabled()) << entry.page;
        }
        Press(pause->GetBackButton());
        EXPECT_EQ(pause->GetPage(), entry.parent) << entry.page;
        EXPECT_EQ(pause->GetBackButton()->IsEnabled(), entry.parent != CPauseMenuState::PAGE_MAIN) << entry.page;
        if (CButtonList* list = pause->GetPageList(entry.parent)) {
            EXPECT_TRUE(list->IsEnabled()) << entry.page;
        }
        // The page just left must switch its list off again, or its rows would stay live under the
        // parent's.
        if (CButtonList* list = pause->GetPageList(entry.page)) {
            EXPECT_FALSE(list->IsEnabled()) << entry.page;
        }
        // Half of the pages lead back to the options, the controls or the store, so the screen is
        // put back on the main page before the next case.
        pause->SetPage(CPauseMenuState::PAGE_MAIN);
    }
    // On the main page there is nowhere to go back to, and the call must leave the page as it is.
    pause->GoBack();
    EXPECT_EQ(pause->GetPage(), CPauseMenuState::PAGE_MAIN);
    EXPECT_TRUE(pause->GetCoinsButton()->IsEnabled());
}

// A page command changes the page within the screen. The restarts and quitting leave the main page
// showing and put a confirmation on top of the stack, so nothing is lost by a single press.
TEST_F(CPauseMenuStateTest, TheMainCommandsOpenTheirPagesAndConfirmations) {
    const struct {
        int32_t command;
        int32_t page;
        bool confirmation;
    } cases[] = {
        {CPauseMenuState::COMMAND_MISSION, CPauseMenuState::PAGE_MISSION, false},
        {CPauseMenuState::COMMAND_OPTIONS, CPauseMenuState::PAGE_OPTIONS, false},
        {CPauseMenuState::COMMAND_RESTART_CHECKPOINT, CPauseMenuState::PAGE_MAIN, true},
        {CPauseMenuState::COMMAND_RESTART_LEVEL, CPauseMenuState::PAGE_MAIN, true},
        {CPauseMenuState::COMMAND_QUIT, CPauseMenuState::PAGE_MAIN, true},
    };
    for (const auto& entry : cases) {
        // Each case opens a screen of its own, because after a confirmation the pause screen is no
        // longer on top and would get no more updates.
        CPauseMenuState* pause = OpenPauseScreen();
        Press(pause->GetCommandButton(entry.command));
        EXPECT_EQ(pause->GetPage(), entry.page) << entry.command;
        EXPECT_EQ(game.Stack().GetTop()->IsType(CConfirmDialogState::kTypeId), entry.confirmation) << entry.command;
        game.Stack().Clear();
    }
    EXPECT_EQ(OpenPauseScreen()->GetCommandButton(CPauseMenuState::COMMAND_MATCH_MENU), nullptr)
        << "the match menu is a session's";
}

TEST_F(CPauseMenuStateTest, TheMissionPagesTabsSwitchBetweenObjectivesAndMessages) {
    CPauseMenuState* pause = OpenPauseScreen();
    CTabBar* tabs = pause->GetMissionTabs();
    ASSERT_NE(tabs, nullptr);
    // The first tab is the selected one from the start, yet its content must stay switched off
    // until the mission page itself shows.
    EXPECT_FALSE(tabs->GetTab(0)->GetChild(0)->IsEnabled()) << "nothing of the mission page is live on opening";
    Press(pause->GetCommandButton(CPauseMenuState::COMMAND_MISSION));
    ASSERT_EQ(tabs->GetTabCount(), 2u);
    // Checks both tabs each time, so a tab that stays lit or live after the switch is noticed as
    // well as one that fails to come on.
    const auto expectShown = [&](int32_t shown) {
        EXPECT_EQ(pause->GetMissionTab(), shown);
        for (int32_t i = 0; i < 2; ++i) {
            const CTab* tab = tabs->GetTab(static_cast<size_t>(i));
            EXPECT_EQ(tab->GetTextColour(), i == shown ? 0xFFFFFFFFu : 0xFFF1C074u) << shown << " " << i;
            EXPECT_EQ(tab->IsPageVisible(), i == shown) << shown << " " << i;
            EXPECT_EQ(tab->GetChild(0)->IsEnabled(), i == shown) << shown << " " << i;
        }
    };
    expectShown(0);
    EXPECT_NE(dynamic_cast<CObjectivesPage*>(tabs->GetTab(0)->GetChild(0)), nullptr);
    EXPECT_NE(dynamic_cast<CMessageLogList*>(tabs->GetTab(1)->GetChild(0)), nullptr);

    // The second tab stays the chosen one when the page is left and shown again: the check further
    // down expects 1 and not 0.
    Press(tabs->GetTab(1));
    expectShown(1);
    // Leaving the page has to switch off the tabs as well as their contents.
    Press(pause->GetBackButton());
    EXPECT_EQ(pause->GetPage(), CPauseMenuState::PAGE_MAIN);
    for (size_t i = 0; i < 2; ++i) {
        // Hidden, they take none of the touches meant for the page over them.
        EXPECT_FALSE(tabs->GetTab(i)->IsActive()) << i;
        EXPECT_FALSE(tabs->GetTab(i)->GetChild(0)->IsEnabled()) << i;
    }
    pause->SetPage(CPauseMenuState::PAGE_MISSION);
    expectShown(1);
    // The tab that is not selected has to answer again too, otherwise there would be no way back
    // to the objectives.
    EXPECT_TRUE(tabs->GetTab(0)->IsActive());
}

TEST_F(CPauseMenuStateTest, TheCheatsPageIsOfferedOnlyWhileCheatsAreOn) {
    CPauseMenuState* plain = OpenPauseScreen();
    EXPECT_EQ(plain->GetCommandButton(CPauseMenuState::COMMAND_CHEATS), nullptr);
    EXPECT_EQ(plain->GetPageList(CPauseMenuState::PAGE_CHEATS), nullptr);
    // The screen opened without cheats has neither the row nor the list. A second one is opened
    // once the flag is set, instead of expecting the first to change.
    game.Stack().Clear();

    SetCheatsActivated(true);
    CGameSettings* settings = CGameSettings::Get();
    // Both values start switched off, so that the presses below show a change: the row reads 338
    // while the setting is off and 337 once it is on.
    settings->invulnerable = false;
    g_showFrameRate = false;
    CPauseMenuState* pause = OpenPauseScreen();
    Press(pause->GetCommandButton(CPauseMenuState::COMMAND_CHEATS));
    EXPECT_EQ(pause->GetPage(), CPauseMenuState::PAGE_CHEATS);
    const CPauseMenuState::SCheatControls& cheats = pause->GetCheatControls();
    ASSERT_NE(cheats.invulnerable, nullptr);
    EXPECT_EQ(cheats.invulnerable->GetTextId(), 338);
    Press(cheats.invulnerable);
    EXPECT_TRUE(settings->invulnerable);
    EXPECT_EQ(cheats.invulnerable->GetTextId(), 337) << "relabelled after the flip";
    Press(cheats.frameRate);
    EXPECT_TRUE(g_showFrameRate);
    EXPECT_EQ(cheats.frameRate->GetTextId(), 349);
    // Completing the mission takes the pause screen off the stack together with this button, hence
    // the second argument.
    Press(cheats.completeMission, true);
    EXPECT_TRUE(game.Stack().GetTop()->IsType(CMissionCompleteState::kTypeId)) << "the pause screen gave way";
    // These settings are reached without the fixture and are put back, so that the next test does
    // not start with cheats switched on.
    g_showFrameRate = false;
    settings->invulnerable = false;
    SetCheatsActivated(false);
}

TEST_F(CPauseMenuStateTest, TheLastCheckpointCheatReadsTheLevelAgainAtTheHighestSectionsSpawnPoint) {
    // A zone: its section bits and its spawn point's id (-1 none).
    struct SZone {
        int32_t sections;
        int32_t spawnPoint;
    };
    // In the first case the highest section is 4. A mask of 6 is 4 + 2, so the zones with points
    // 20 and 30 and the one without a point all belong to it, and the last that has a point gives
    // 30. In the second, loaded mask 3 already holds section 2. In the third, section 2 has no
    // point and the search does not fall back to section 1.
    const struct {
        const char* name;
        std::vector<SZone> zones;
        uint32_t loadedSections;
        uint32_t jumpSection; // 0: no jump
        int32_t spawnPoint;
    } cases[] = {
        {"the last zone of the highest section with a spawn point", {{1, 10}, {4, 20}, {6, 30}, {4, -1}}, 1, 4, 30},
        {"that section loaded already", {{1, 10}, {2, 20}}, 3, 0, -1},
        {"the highest section without a spawn point", {{1, 10}, {2, -1}}, 1, 0, -1},
        {"no zone in any section", {{0, 10}}, 1, 0, -1},
    };
    SetCheatsActivated(true);
    for (const auto& entry : cases) {
        // Made anew for each case and destroyed at the end of the loop's body, after the stack has
        // been cleared, so no state outlives its level.
        auto level = std::make_unique<CLevel>();
        level->SetLevelName("data/level2");
        level->SetLevelSplitMask(entry.loadedSections);
        // Starts at -1, no checkpoint, so that a case without a jump can show that the number was
        // not touched.
        level->SetCheckpointNumber(-1);
        int32_t zoneId = 1;
        // Ids count up from 1 and the zones are added in the order of the table, which the first
        // case needs for its "last zone".
        for (const SZone& zoneEntry : entry.zones) {
            CTemplateZone zoneTemplate;
            zoneTemplate.base.id = zoneId++;
            zoneTemplate.levelSplit.splitMask = zoneEntry.sections;
            auto* zone = new CZone;
            zone->InitFromTemplate(zoneTemplate);
            level->GetZoneManager()->AddZone(zone);
            if (zoneEntry.spawnPoint >= 0) {
                auto* point = new CSpawnPointObject;
                point->SetId(zoneEntry.spawnPoint);
                point->SetPosition({1.0f, 2.0f, static_cast<float>(zoneEntry.spawnPoint)});
                zone->AddSpawnPoint(point);
            }
        }
        CPauseMenuState* pause = OpenPauseScreen();
        Press(pause->GetCommandButton(CPauseMenuState::COMMAND_CHEATS));
        ASSERT_NE(pause->GetCheatControls().lastCheckpoint, nullptr) << entry.name;
        Press(pause->GetCheatControls().lastCheckpoint);
        // The cheat only asks for the change of states, so the pause screen and its button are
        // still there after the press. The change happens in this call.
        game.Stack().ApplyRequested();
        const auto* loading = dynamic_cast<const CLoadingState*>(game.Stack().GetTop());
        // Without a jump the pause screen must still be on top and the level's checkpoint
        // unchanged.
        if (entry.jumpSection == 0) {
            EXPECT_EQ(game.Stack().GetTop(), pause) << entry.name;
            EXPECT_EQ(level->GetCheckpointNumber(), -1) << entry.name;
        } else {
            // Asserted before the pointer is used; it is null when the top state is not a loading
            // screen.
            ASSERT_NE(loading, nullptr) << entry.name;
            EXPECT_EQ(game.Stack().GetTopIndex(), 0) << "the pause screen and the level's state gave way";
            EXPECT_EQ(loading->GetLevelFile(), "data/level2.lvc");
            EXPECT_EQ(loading->GetLevelSplitMask(), entry.jumpSection);
            EXPECT_TRUE(loading->IsInPlace()) << "the player is placed, not started anew";
            EXPECT_EQ(level->GetCheckpointNumber(), entry.spawnPoint) << entry.name;
        }
        game.Stack().Clear();
    }
    SetCheatsActivated(false);
}

// Picture 123 and text 1108 stand for a setting that is on, 124 and 1109 for one that is off. The
// tests compare both because a row has to refresh its picture and its label together.
TEST_F(CPauseMenuStateTest, TogglesFlipTheirSettingAndShowTheNewValue) {
    CGameSettings* settings = CGameSettings::Get();
    settings->invertY = false;
    // The setting is a number and not a flag. The 5 counts as on, and one press has to bring it to
    // 0 and not just to a smaller value.
    settings->aimAssist = 5;
    settings->metricUnits = true;
    CPauseMenuState* pause = OpenPauseScreen();
    const CPauseMenuState::SOptionControls& options = pause->GetOptionControls();
    ASSERT_NE(options.aimAssist, nullptr) << "single player always has the aim-assist row";
    EXPECT_EQ(options.aimAssist->GetFrame(), 123) << "any non-zero value shows as set";
    // The page is shown first, since the rows of hidden pages are switched off.
    pause->SetPage(CPauseMenuState::PAGE_CONTROLS);
    Press(options.invertY);
    EXPECT_TRUE(settings->invertY);
    EXPECT_EQ(options.invertY->GetFrame(), 123);
    EXPECT_EQ(options.invertY->GetTextId(), 1108);
    pause->SetPage(CPauseMenuState::PAGE_GAME_OPTIONS);
    Press(options.aimAssist);
    EXPECT_EQ(settings->aimAssist, 0);
    Press(options.metricUnits);
    EXPECT_FALSE(settings->metricUnits);
    EXPECT_EQ(options.metricUnits->GetFrame(), 124);
    EXPECT_EQ(options.metricUnits->GetTextId(), 1109);
}

TEST_F(CPauseMenuStateTest, ReleasingTheMusicSliderPlaysThePreviewForAboutASecondOnlyWithSoundOn) {
    // The second round is the counterpart: with sound off nothing may start, so the loop below
    // ends without a single frame.
    for (const bool soundOn : {true, false}) {
        sounds.played.clear();
        sounds.stopped.clear();
        // The length of the preview is measured in frames, so the rate is fixed before the frame
        // time is read.
        GetGameIfCreated()->SetFrameRate(30);
        CGameSettings::Get()->gameSound = soundOn;
        CPauseMenuState* pause = OpenPauseScreen();
        pause->SetPage(CPauseMenuState::PAGE_SOUND);
        Press(pause->GetOptionControls().musicVolume);
        EXPECT_EQ(sounds.Count("m_about.wav:500"), soundOn ? 1 : 0) << soundOn;
        int frames = 0;
        // The recording does not end a sound by itself, so this loop ends when the screen stops
        // the preview. The limit of 1000 frames keeps a preview that is never stopped from hanging
        // the test.
        while (sounds.IsSoundNamePlaying("m_about.wav") && frames < 1000) {
            game.Stack().UpdateTop();
            ++frames;
        }
        if (soundOn) {
            const int32_t frameTime = GetGameIfCreated()->GetFrameTime();
            ASSERT_GT(frameTime, 0);
            // At least a second has to pass, and at most two frames more, as the timer moves in
            // whole frames. If a frame takes 33 ms, 31 frames make 1023 ms, inside the range from
            // 1000 to 1066.
            EXPECT_GE(frames * frameTime, 1000);
            EXPECT_LE(frames * frameTime, 1000 + 2 * frameTime);
            EXPECT_EQ(sounds.stopped, std::vector<std::string>{"m_about.wav:500"});
        }
        // Holds in both rounds: the timer has run out after a preview and was not started without
        // one.
        EXPECT_EQ(pause->GetMusicPreviewTimer(), 0);
        game.Stack().Clear();
    }
}

TEST_F(CPauseMenuStateTest, AnEffectsChangePlaysTheButtonSoundUnlessItPlaysAlready) {
    CGameSettings* settings = CGameSettings::Get();
    CPauseMenuState* pause = OpenPauseScreen();
    pause->SetPage(CPauseMenuState::PAGE_SOUND);
    CFloatSlider* effects = pause->GetOptionControls().effectsVolume;
    // A changed value is enough: the next update passes it to the settings and plays the sound,
    // without the button being pressed.
    effects->SetSliderValue(0.25f);
    game.Stack().UpdateTop();
    EXPECT_FLOAT_EQ(settings->sfxVolume, 0.25f);
    // The volume has to follow the second change as well, although the sound is not started again:
    // the recording still counts it as playing.
    effects->SetSliderValue(0.5f);
    game.Stack().UpdateTop();
    EXPECT_FLOAT_EQ(settings->sfxVolume, 0.5f);
    EXPECT_EQ(sounds.Count("sfx_i_button.wav:0"), 1) << "still playing from the first change";
}

TEST_F(CPauseMenuStateTest, SwitchingTheSoundOffStopsThePreviewAndTheOutput) {
    CGameSettings::Get()->gameSound = true;
    CPauseMenuState* pause = OpenPauseScreen();
    pause->SetPage(CPauseMenuState::PAGE_SOUND);
    Press(pause->GetOptionControls().musicVolume);
    ASSERT_TRUE(sounds.IsSoundNamePlaying("m_about.wav"));
    // One press has to do several things: store the setting, stop the preview that is still
    // running, switch the output off and change the row's label.
    Press(pause->GetOptionControls().gameSound);
    EXPECT_FALSE(CGameSettings::Get()->gameSound);
    EXPECT_FALSE(sounds.IsSoundNamePlaying("m_about.wav"));
    // Comparing the whole list also shows that opening the screen and starting the preview did not
    // switch the output.
    EXPECT_EQ(sounds.enabledCalls, std::vector<bool>{false});
    EXPECT_EQ(pause->GetOptionControls().gameSound->GetTextId(), 1109);
}

TEST_F(CPauseMenuStateTest, LeavingTheSoundPageStopsThePreview) {
    CPauseMenuState* pause = OpenPauseScreen();
    pause->SetPage(CPauseMenuState::PAGE_SOUND);
    Press(pause->GetOptionControls().musicVolume);
    ASSERT_TRUE(sounds.IsSoundNamePlaying("m_about.wav"));
    // No update follows before the check, so the preview has to stop within GoBack itself and not
    // when its timer runs out.
    pause->GoBack();
    EXPECT_FALSE(sounds.IsSoundNamePlaying("m_about.wav"));
    EXPECT_EQ(pause->GetPage(), CPauseMenuState::PAGE_OPTIONS);
}

TEST_F(CPauseMenuStateTest, TheCustomiseButtonOpensTheControlsEditorAboveThePauseScreen) {
    CPauseMenuState* pause = OpenPauseScreen();
    pause->SetPage(CPauseMenuState::PAGE_CONTROLS);
    Press(pause->GetOptionControls().customize);
    // The type is asserted first because the cast below does not check it.
    ASSERT_TRUE(game.Stack().GetTop()->IsType(CControlsCustomizeState::kTypeId));
    auto* editor = static_cast<CControlsCustomizeState*>(game.Stack().GetTop());
    // Without a level the defaults button has nothing to move and the editor stays.
    Press(editor->GetDefaultsButton());
    EXPECT_EQ(game.Stack().GetTop(), editor);
    // The editor leaves together with its button, and the pause screen under it has to be the same
    // one as before.
    Press(editor->GetDoneButton(), true);
    EXPECT_EQ(game.Stack().GetTop(), pause);
}

// In a session the aim-assist row follows the match's flag, which the room's creation copied.
TEST_F(CPauseMenuStateTest, ASessionOffersAimAssistOnlyWhenItsMatchAllowsIt) {
    for (const bool allowed : {false, true}) {
        Session session(true);
        // Set before the screen opens, because the rows are chosen when it is built. A row that is
        // not offered is null, not hidden.
        session.SetAimAssist(allowed);
        CPauseMenuState* pause = OpenPauseScreen();
        const CPauseMenuState::SOptionControls& options = pause->GetOptionControls();
        EXPECT_EQ(options.aimAssist != nullptr, allowed) << allowed;
        EXPECT_NE(options.autoSwitchWeapon, nullptr) << "a session always has the weapon-switch row";
        // The stack is cleared while the session still exists, as the session ends with the loop's
        // body and the pause screen was built for it.
        game.Stack().Clear();
    }
}

TEST_F(CPauseMenuStateTest, ASessionSellsConsumablesForCoinsOnlyOnline) {
    // Created for this test and not handed to the screen, which nevertheless adds the bought item
    // to it.
    CConsumableInventory inventory;
    for (const bool local : {true, false}) {
        Session session(local);
        CPauseMenuState* pause = OpenPauseScreen();
        EXPECT_EQ(pause->GetBuyButton() == nullptr, local) << local;
        EXPECT_EQ(pause->GetGroupTab(0), nullptr) << "the upgrade groups are single player's";
        EXPECT_NE(pause->GetCommandButton(CPauseMenuState::COMMAND_MATCH_MENU), nullptr);
        EXPECT_EQ(pause->GetCommandButton(CPauseMenuState::COMMAND_MISSION), nullptr);
        if (!local) {
            // The first item has no price here, so the purchase needs no coins and has to raise
            // the count by exactly one.
            const int32_t before = inventory.GetCount(0);
            Press(pause->GetBuyButton());
            EXPECT_EQ(inventory.GetCount(0), before + 1) << "an item without a price is bought for nothing";
        }
        game.Stack().Clear();
    }
}

// Three upgrades: two of the second group (the drum's first), one of the first group.
TEST_F(CPauseMenuStateTest, AnUpgradeBoughtStaysBoughtAndTheGroupTabsSwitchTheDrum) {
    bkot::TrackingManager tracker;
    CComponentUpgradesManager records;
    records.upgrades.resize(3);
    records.upgrades[0].price = 10;
    records.upgrades[1].price = 5;
    records.upgrades[1].hidden = true; // the group flag: the first group
    records.upgrades[2].price = 1000;
    CWeaponUpgrades* upgrades = CWeaponUpgrades::Get();
    ASSERT_NE(upgrades, nullptr);
    // Each of the two lists has one value for each of the three records.
    upgrades->BindRecords(&records, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f});
    upgrades->SetCredits(50);
    CPauseMenuState* pause = OpenPauseScreen();
    CCircularSweep* drum = pause->GetCarousel();
    // The screen opens on the second group, which holds records 0 and 2; the key of an entry is
    // its record's index.
    ASSERT_EQ(drum->GetItemCount(), 2);
    EXPECT_EQ(drum->GetSelectedKey(), 0);
    // The button is checked after an update; with 50 credits and a price of 10 it has to be live.
    game.Stack().UpdateTop();
    EXPECT_TRUE(pause->GetBuyButton()->IsEnabled());
    EXPECT_EQ(pause->GetBuyButton()->GetTextId(), 1284);

    Press(pause->GetBuyButton());
    // The price of 10 leaves 40 credits, which would pay for the same upgrade again. The button is
    // switched off because the upgrade is owned, not for want of credits.
    EXPECT_EQ(upgrades->GetCredits(), 40);
    EXPECT_FALSE(pause->GetBuyButton()->IsEnabled());
    EXPECT_EQ(pause->GetBuyButton()->GetTextId(), 1710);

    // Counts over the whole queue since the tracker was made, so a result of 0 or 1 covers the
    // presses before it as well.
    const auto tabEvents = [&tracker](int32_t code) {
        return std::count_if(tracker.GetQueuedEvents().begin(), tracker.GetQueuedEvents().end(),
                             [code](const auto& event) {
                                 return event.type == CPauseMenuState::kTrackingEvent && event.values[0] == code;
                             });
    };
    Press(pause->GetGroupTab(1));
    EXPECT_EQ(drum->GetItemCount(), 2) << "the selected tab again changes nothing";
    EXPECT_EQ(tabEvents(31417), 0);
    // The first group holds record 1 alone, so the drum shrinks to one entry with key 1, and the
    // switch is tracked once. Its price of 5 is covered by the 40 credits left.
    Press(pause->GetGroupTab(0));
    EXPECT_EQ(drum->GetItemCount(), 1);
    EXPECT_EQ(drum->GetSelectedKey(), 1);
    EXPECT_EQ(tabEvents(31416), 1);
    game.Stack().UpdateTop();
    EXPECT_TRUE(pause->GetBuyButton()->IsEnabled()) << "the first group's record is affordable";
    // The records are local to this test, while the upgrades object keeps a pointer to them. It is
    // taken back here, before the records are destroyed and the fixture is torn down.
    upgrades->BindRecords(nullptr, {}, {});
}

} // namespace

