/*
 * Exercises the game object through its public calls and events: creation and teardown, the
 * protected coin balance, layout scaling, external displays, store set-up and tracking reports.
 * The first two tests obtain the global game themselves and destroy it, while those on
 * GameFrameTest work on a game and a call log that the fixture provides. Display tests feed
 * hand-built core events to OnEvent and then read the game's state. Report tests build a level
 * catalogue, push a state and look at what the fake tracker queued. Screen size, debug output and
 * progress host are process-wide, so tests that change them put a value back.
 */
#include "Game/CGame.h"
#include "Game/GameDelegate.h"

#include "bkf/DebugOutput.h"
#include "bkf/Thread.h"

#include "platform/app/UIApplicationDelegate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CGame, CreationSettingsAreTheGamesOwn) {
    CGame* game = GetGame();
    // A second call has to return the same object; ASSERT stops here because the remaining checks
    // would otherwise run against a different game.
    ASSERT_EQ(GetGame(), game);
    bkf::CreationSettings& settings = game->GetCreationSettings();
    // Init writes into the settings it is handed, here the game's own, so the expectations below
    // read the same object through the reference.
    ASSERT_TRUE(game->Init(settings));
    EXPECT_STREQ(settings.title, "Vesk 3");
    EXPECT_EQ(settings.colorBits, 16);
    EXPECT_EQ(settings.depthBits, 24);
    EXPECT_EQ(settings.updateMode, 2);
    EXPECT_EQ(settings.driverMask, 3u);
    EXPECT_EQ(settings.initialOrientation, 1);
    EXPECT_STREQ(settings.profile, "iphone4");
    EXPECT_TRUE(settings.flag5);
    EXPECT_FALSE(settings.flag6);
    EXPECT_TRUE(settings.creationFlag);
    EXPECT_EQ(game->GetAllowedOrientations(), 12u); // left at 0, so landscape only
    DestroyGame();
    // Destroying the game must also clear the framework's App instance, or later code would reach
    // a deleted object through it.
    EXPECT_EQ(bkf::App::GetInstance(), nullptr);
}

TEST(CGame, ApplicationHookKeepsTheGameUnderKeyZeroAndSwitchesDebugOutputOn) {
    // Debug output is switched off first, so finding it on below can only be the work of
    // CreateGameApplication; the earlier state is kept to be restored at the end.
    const bool previous = bkf::SetDebugOutputEnabled(false);
    bkf::App* app = CreateGameApplication();
    EXPECT_EQ(app, GetGame());
    EXPECT_EQ(bkf::Thread::GetLocal(0), app);
    EXPECT_TRUE(bkf::IsDebugOutputEnabled());
    // The thread's slot 0 still points to the game, so it is emptied before DestroyGame leaves
    // that pointer dangling.
    bkf::Thread::SetLocal(0, nullptr);
    DestroyGame();
    bkf::SetDebugOutputEnabled(previous);
}

TEST(GameDelegate, IsRegisteredUnderItsName) {
    GameDelegate::Register();
    auto delegate = platform::app::CreateDelegateOfClass("GameDelegate");
    // dynamic_cast gives null both for an empty delegate and for one of another class, so this one
    // check covers a failed lookup and a wrong registration.
    EXPECT_NE(dynamic_cast<GameDelegate*>(delegate.get()), nullptr);
}

} // namespace

#include "Data/ProtectValue.h"
#include "Device/ScreenSize.h"
#include "Game/MatchLevelTracking.h"
#include "GameFrameFakes.h"
#include "Level/CLevel.h"
#include "Math/GameRandom.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentGameLevels.h"
#include "Objects/Records/CComponentMPLevels.h"
#include "Progress/CLevelCatalogue.h"
#include "Progress/IProgressHost.h"
#include "Render/CPostEffectManager.h"
#include "Render/CVeskSceneGraphCuller.h"
#include "Render/CVeskSceneManager.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <thread>

namespace gametest {
namespace {

using ::testing::ElementsAre;

TEST_F(GameFrameTest, TheCoinBalanceIsHeldInOneSlotAmongDecoys) {
    game->SetCoinsCount(0);
    EXPECT_EQ(game->GetCoinsCount(), 0);
    for (int slot = 0; slot < CGame::kCoinSlotCount; ++slot) {
        // The slot holding the real balance is skipped; the range below is a property of the
        // decoys alone.
        if (slot == game->GetCoinSlotIndex()) {
            continue;
        }
        // The generator draws 16 bits, so no decoy reaches its bound of 99,999,999.
        const int decoy = UnprotectValue(static_cast<int>(game->GetCoinSlot(slot)), true);
        EXPECT_GE(decoy, 0);
        EXPECT_LE(decoy, 65535);
    }
    // The check word holds the balance encoded with the flag false, whereas the slots are decoded
    // with true, so the two encodings must not be compared directly.
    EXPECT_EQ(static_cast<int>(*game->GetCoinCheckWord()), ProtectValue(0, false));
}

TEST_F(GameFrameTest, TheCoinBalanceHasNoFloor) {
    struct Case {
        int32_t balance;
        int32_t delta;
        int32_t expected;
    };
    // The cases cross zero (3 - 5 = -2), start below it (-2 - 1 = -3), stay above it, and change
    // nothing; clamping at zero would fail the first two.
    for (const Case& c : {Case{3, -5, -2}, Case{-2, -1, -3}, Case{100, 250, 350}, Case{0, 0, 0}}) {
        game->SetCoinsCount(c.balance);
        game->ModifyCoinsCount(c.delta);
        EXPECT_EQ(game->GetCoinsCount(), c.expected) << c.balance << " + " << c.delta;
        // The check word has to follow each change, or it would disagree with the balance just
        // stored.
        EXPECT_EQ(static_cast<int>(*game->GetCoinCheckWord()), ProtectValue(c.expected, false));
    }
}

TEST_F(GameFrameTest, EveryChangeMovesTheBalanceToAFreshSlot) {
    // A fixed seed makes the slot choices and decoys the same on each run, so the statistical
    // checks below cannot fail now and then.
    SetRandomSeed(12345);
    std::set<int32_t> indices;
    uint32_t previousSlots[CGame::kCoinSlotCount] = {};
    for (int change = 0; change < 8; ++change) {
        // A change of 0 keeps the balance but still has to store it anew, which separates the
        // reshuffling from the arithmetic.
        game->ModifyCoinsCount(0);
        EXPECT_EQ(game->GetCoinsCount(), 0);
        indices.insert(game->GetCoinSlotIndex());
        int refreshed = 0;
        for (int slot = 0; slot < CGame::kCoinSlotCount; ++slot) {
            // Compares the raw stored words with those of the previous round; in the first round
            // they are compared with the zeros the array starts with.
            refreshed += game->GetCoinSlot(slot) != previousSlots[slot] ? 1 : 0;
            previousSlots[slot] = game->GetCoinSlot(slot);
        }
        // More than half is enough, since a freshly drawn decoy may happen to equal the old one.
        EXPECT_GT(refreshed, CGame::kCoinSlotCount / 2) << "the decoys are drawn again";
    }
    // Consecutive draws may pick the same slot again, so the test asks for at least two different
    // indices over eight changes, not for a new one each time.
    EXPECT_GT(indices.size(), 1u);
}

TEST_F(GameFrameTest, FrameRateGivesTheFrameTime) {
    game->SetFrameRate(30);
    // 1000 / 30 is 33.3 ms, and the fraction is dropped.
    EXPECT_EQ(game->GetFrameTime(), 33);
}

TEST(CGameLanguage, CodesDefaultToEnglish) {
    const std::pair<int32_t, const char*> cases[] = {{0, "en"},  {1, "fr"},   {2, "de"}, {3, "es"}, {4, "it"},
                                                     {5, "ja"},  {6, "ko"},   {7, "zh"}, {8, "pt"}, {9, "ru"},
                                                     {10, "en"}, {255, "en"}, {-1, "en"}};
    // Codes 0 to 9 each have their own entry; 10 is the first past the end, and 255 and -1 check
    // that far and negative values also fall back to "en" instead of indexing outside a table.
    for (const auto& [language, code] : cases) {
        EXPECT_STREQ(CGame::GetLanguageCode(language), code) << language;
    }
}

TEST_F(GameFrameTest, LayoutKindsOutsideTheSevenAreInactiveWhileRendering) {
    EXPECT_EQ(game->GetRenderedDisplay(), 0);
    for (int kind = 0; kind < CGame::kLayoutKindCount; ++kind) {
        EXPECT_TRUE(game->IsLayoutVariantActive(kind)) << kind;
    }
    // Kinds run from 0 to 6, so 7 is the first value outside the range.
    EXPECT_FALSE(game->IsLayoutVariantActive(7));
}

// Design points land on the current viewport (the screen while no driver draws) scaled evenly by the smaller scale
// and centred along the longer side.
TEST_F(GameFrameTest, TheLayoutIsScaledUniformlyAndCentred) {
    // The design area is 480 by 320. For 1136x640 the ratios are 2.37 and 2, so 2 applies: 480 * 2
    // = 960, leaving (1136 - 960) / 2 = 88 on the left. For 1024x768 they are 2.13 and 2.4, so
    // 2.13 applies: 320 rows become 682, leaving 43 above. GetScaleX and GetScaleY return each
    // axis's own ratio, not the smaller one used for placing points.
    const struct {
        int32_t width, height;
        int32_t x, y;
        int32_t screenX, screenY;
        float scaleX, scaleY;
    } cases[] = {
        {960, 640, 240, 160, 480, 320, 2.0f, 2.0f},
        {1136, 640, 0, 0, 88, 0, 1136.0f / 480.0f, 2.0f}, // 960 design pixels centred in 1136
        {1024, 768, 0, 0, 0, 43, 1024.0f / 480.0f, 2.4f}, // 682 of 768 rows, 43 above
    };
    // EXPECT failures do not leave the test, so the two globals are restored after the loop even
    // when a case fails.
    const int32_t screenWidth = ScreenWidth;
    const int32_t screenHeight = ScreenHeight;
    for (const auto& c : cases) {
        ScreenWidth = c.width;
        ScreenHeight = c.height;
        EXPECT_EQ(game->ToScreenX(c.x), c.screenX) << c.width << "x" << c.height;
        EXPECT_EQ(game->ToScreenY(c.y), c.screenY) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(game->GetScaleX(), c.scaleX) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(game->GetScaleY(), c.scaleY) << c.width << "x" << c.height;
    }
    ScreenWidth = screenWidth;
    ScreenHeight = screenHeight;

    // With a driver its current viewport counts: wider than 3:2, the height's scale, centred across.
    SetEngineDevice(new FakeDevice(log));
    // The ratios are 960 / 480 = 2 and 400 / 320 = 1.25, so points use 1.25: the layout is 480 *
    // 1.25 = 600 wide with 180 left on either side, and fills the height.
    GetEngineDevice()->getVideoDriver()->getCurrentRenderTarget()->setViewport({0, 0, 960, 400});
    EXPECT_EQ(game->ToScreenY(0), 0);
    EXPECT_EQ(game->ToScreenX(0), (960 - 600) / 2);
    EXPECT_EQ(game->ToScreenX(480), 600 + 180);
    EXPECT_FLOAT_EQ(game->GetScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(game->GetScaleY(), 1.25f);
}

// Builds a display event as the platform layer would deliver it. Modes keep the order of the list,
// so selectedMode is an index into it; the list has to fit the payload's modes array.
bkf::CoreEvent::DataType DisplayEvent(uint8_t action, uint8_t display,
                                      std::initializer_list<bkf::CoreEvent::DisplayMode> modes, uint8_t selected = 0) {
    bkf::CoreEvent::DataType event;
    event.type = bkf::CoreEvent::AET_DISPLAY;
    event.payload.display.action = action;
    event.payload.display.display = display;
    event.payload.display.selectedMode = selected;
    uint8_t count = 0;
    for (const auto& mode : modes) {
        event.payload.display.modes[count++] = mode;
    }
    event.payload.display.modeCount = count;
    return event;
}

TEST_F(GameFrameTest, AConnectingDisplayWithoutA720LineModeIsNotConsumed) {
    // The selected mode starts at 1, not 0, so the 0 found afterwards shows that the handler reset
    // it.
    bkf::CoreEvent::DataType event = DisplayEvent(bkf::CoreEvent::kConnecting, 1, {{1024, 768}, {800, 600}}, 1);
    EXPECT_FALSE(game->OnEvent(event));
    EXPECT_EQ(event.payload.display.selectedMode, 0);
    EXPECT_FALSE(game->IsDisplaySetupPending());
}

TEST_F(GameFrameTest, AConnectingDisplayChoosesTheFirst720LineModeAndHoldsDrawingUntilSetUp) {
    // Two modes have 720 lines, at indices 1 and 2; the expected 1 shows that the search stops at
    // the first match and does not go by width.
    bkf::CoreEvent::DataType event =
        DisplayEvent(bkf::CoreEvent::kConnecting, 1, {{1024, 768}, {1280, 720}, {960, 720}});
    EXPECT_TRUE(game->OnEvent(event));
    EXPECT_EQ(event.payload.display.selectedMode, 1);
    EXPECT_TRUE(game->IsDisplaySetupPending());
    // The notice has another display number and no modes, yet it ends the pending set-up; it is
    // not consumed either, unlike the connecting event.
    bkf::CoreEvent::DataType notice = DisplayEvent(bkf::CoreEvent::kConnected, 17, {});
    EXPECT_FALSE(game->OnEvent(notice));
    EXPECT_FALSE(game->IsDisplaySetupPending());
}

TEST_F(GameFrameTest, DrawingWaitsForTheDisplaySetUpOnAnotherThread) {
    PushState("menu", {CGame::STATE_MAIN_MENU});
    bkf::CoreEvent::DataType event = DisplayEvent(bkf::CoreEvent::kConnecting, 1, {{1280, 720}});
    ASSERT_TRUE(game->OnEvent(event));
    // A minute is far longer than the other thread needs, so it is the notice that ends the wait
    // and not the timeout.
    game->SetDisplaySetupTimeoutMs(60000);
    // The set-up ends on the main thread while the frame waits to draw.
    std::thread mainThread([this] {
        bkf::CoreEvent::DataType notice = DisplayEvent(bkf::CoreEvent::kConnected, 17, {});
        game->OnEvent(notice);
    });
    // Either order of the threads is fine: if the notice arrives first, the frame has nothing left
    // to wait for. The check is an EXPECT because an early return with the thread still joinable
    // would terminate the program.
    EXPECT_EQ(game->UpdateFrame(), 0);
    // Joined before the log and the pending flag are read, so the other thread can no longer be
    // inside OnEvent.
    mainThread.join();
    EXPECT_THAT(log, ElementsAre("menu.Update", "menu.Paint"));
    EXPECT_FALSE(game->IsDisplaySetupPending());
}

TEST_F(GameFrameTest, ASetUpThatIsNeverReportedDoesNotStopTheGame) {
    PushState("menu", {CGame::STATE_MAIN_MENU});
    bkf::CoreEvent::DataType event = DisplayEvent(bkf::CoreEvent::kConnecting, 1, {{1280, 720}});
    ASSERT_TRUE(game->OnEvent(event));
    // No notice is sent in this test, so the 20 ms limit is the only way out of the wait; the
    // frame must then still paint and clear the pending flag.
    game->SetDisplaySetupTimeoutMs(20);
    EXPECT_EQ(game->UpdateFrame(), 0);
    EXPECT_THAT(log, ElementsAre("menu.Update", "menu.Paint"));
    EXPECT_FALSE(game->IsDisplaySetupPending());
    // The display mutex is free again: a later display event goes through.
    bkf::CoreEvent::DataType disconnecting = DisplayEvent(bkf::CoreEvent::kDisconnecting, 1, {});
    EXPECT_FALSE(game->OnEvent(disconnecting));
}

TEST_F(GameFrameTest, AnExternalDisplayComesAndGoesWithItsLayoutAndReports) {
    CallLog trackerLog;
    FakeTracker tracker(trackerLog);
    SetEngineDevice(new FakeDevice(log));
    bkf::CoreEvent::DataType connected = DisplayEvent(bkf::CoreEvent::kConnected, 1, {{1280, 720}});
    game->OnEvent(connected);
    EXPECT_EQ(GetScreenCount(), 2);
    EXPECT_EQ(game->GetDisplayMode(), 2);
    // Expected layout kinds by index while two displays are attached; after the disconnect, kind 0
    // is checked to be back at kEveryDisplay.
    const int32_t expectedKinds[] = {1, CGame::kEveryDisplay, 0, CGame::kEveryDisplay, 1, 1, 1};
    for (int kind = 0; kind < CGame::kLayoutKindCount; ++kind) {
        EXPECT_EQ(game->GetLayoutKind(kind), expectedKinds[kind]) << kind;
    }

    PushState("menu", {CGame::STATE_MAIN_MENU});
    // The clock moves on by 1500 ms, but the single frame that follows counts only 100 ms of it as
    // display time.
    AdvanceMs(1500);
    game->UpdateFrame(); // 100 ms of display time
    bkf::CoreEvent::DataType disconnected = DisplayEvent(bkf::CoreEvent::kDisconnected, 1, {});
    game->OnEvent(disconnected);
    EXPECT_EQ(GetScreenCount(), 1);
    EXPECT_EQ(game->GetDisplayMode(), 1);
    EXPECT_EQ(game->GetDisplayCount(), 1);
    EXPECT_EQ(game->GetLayoutKind(0), CGame::kEveryDisplay);

    // ASSERT guards the indexing below, which would read past the end if a report were missing.
    ASSERT_EQ(tracker.added.size(), 2u);
    EXPECT_EQ(tracker.added[0].type, CGame::TRACK_EXTERNAL_DISPLAY);
    EXPECT_EQ(tracker.added[0].values[0], CGame::TRACK_DISPLAY_CONNECTED);
    EXPECT_EQ(tracker.added[1].values[0], CGame::TRACK_DISPLAY_DISCONNECTED);
    // Had the 1500 ms been counted in full, rounding up would give 2 here.
    EXPECT_EQ(tracker.added[1].values[1], 1); // 100 ms rounded up to a second
}

// A running level's post effects follow the display drawn: the external display's size while it is attached,
// the device screen's after it goes.
TEST_F(GameFrameTest, ARunningLevelsPostEffectsTakeTheSizeOfTheDisplayDrawn) {
    SetEngineDevice(new FakeDevice(log));
    const vantor::Ptr<CVeskSceneManager> scene(
        new CVeskSceneManager(GetEngineDevice()->getVideoDriver(), nullptr, new CVeskSceneGraphCuller));
    ScreenWidth = 960;
    ScreenHeight = 640;
    // The screen size is set before the effects manager is obtained, so 960 is the width to expect
    // until a running level makes it follow the display.
    CPostEffectManager* postEffects = CPostEffectManager::GetInstance(scene.get());
    bkf::CoreEvent::DataType connected = DisplayEvent(bkf::CoreEvent::kConnected, 1, {{1280, 720}});
    bkf::CoreEvent::DataType disconnected = DisplayEvent(bkf::CoreEvent::kDisconnected, 1, {});
    game->OnEvent(connected);
    EXPECT_EQ(postEffects->GetWidth(), 960) << "no level runs";
    // Disconnects again so that the connect inside the block below is a new one, this time with a
    // level alive.
    game->OnEvent(disconnected);
    {
        // The level's existence is what makes the same two events resize the effects; the block
        // ends its life before the manager is released.
        CLevel level;
        game->OnEvent(connected);
        EXPECT_EQ(postEffects->GetWidth(), 1280);
        // The small size is a quarter of the full one: 1280 / 4 = 320 here, and 640 / 4 = 160 once
        // the device screen is back.
        EXPECT_EQ(postEffects->GetSmallWidth(), 320);
        game->OnEvent(disconnected);
        EXPECT_EQ(postEffects->GetWidth(), 960);
        EXPECT_EQ(postEffects->GetSmallHeight(), 160);
    }
    // Released while the scene manager it was given is still held by the pointer above.
    CPostEffectManager::Release();
    ScreenWidth = -1;
    ScreenHeight = -1;
}

TEST_F(GameFrameTest, AnActivationEventSetsTheStoreUpAgain) {
    game->SetStoreGlue(std::make_unique<FakeStore>(log));
    bkf::CoreEvent::DataType foreground = bkf::CoreEvent::MakeSystemEvent(bkf::CoreEvent::kWillEnterForeground);
    bkf::CoreEvent::DataType active = bkf::CoreEvent::MakeSystemEvent(bkf::CoreEvent::kBecameActive);
    EXPECT_FALSE(game->OnEvent(active));
    EXPECT_FALSE(game->OnEvent(foreground));
    // Two system events go in and exactly one InitStore may come out; a set-up on both would list
    // it twice.
    EXPECT_THAT(log, ElementsAre("store.InitStore"));
}

// Level names whose string id is the number after "L".
class NumberedTexts : public IProgressHost {
public:
    // "L305" gives 305, and a key with another first letter, or an empty one, gives -1. The key
    // must not be null, as its first character is read unchecked.
    int32_t GetStringByKey(const char* key) const override { return key[0] == 'L' ? std::atoi(key + 1) : -1; }
    const char* GetString(int32_t /*stringId*/) const override { return ""; }
    const vantor::core::stringc* GetLevelFileName(int32_t /*index*/) const override { return nullptr; }
    void ShowAchievementNotice(int32_t /*stringId*/, int32_t /*number*/) override {}
    void ShowLevelMessage(const char* /*text*/) override {}
    void NotifyTrophy(int32_t /*achievement*/) override {}
};

TEST_F(GameFrameTest, ALevelReportNamesTheLevelOnlyWhileOneIsPlayed) {
    FakeTracker tracker(log);
    NumberedTexts texts;
    IProgressHost* previousHost = GetProgressHost();
    // The numbered texts are installed just for the catalogue's Build and the previous host is put
    // back at once, so the string ids have to be resolved during Build.
    SetProgressHost(&texts);
    CComponentGameLevels levels;
    levels.levels.resize(2);
    levels.levels[0].nameKey = "L305";
    levels.levels[1].nameKey = "L309";
    for (CContainerLevel& level : levels.levels) {
        level.listed = true;
    }
    CLevelCatalogue catalogue;
    catalogue.Build(&levels, nullptr);
    SetProgressHost(previousHost);
    FakeLevel level(log);
    // 61001 ms is one past 61 seconds, so the 62 expected below shows that a level's time is
    // rounded up.
    level.SetLevelTime(61001);
    catalogue.SetCurrentCampaignLevel(0);
    game->SendLevelTrackingEvent(CGame::TRACK_ACTION_PAUSE, false, false);
    EXPECT_TRUE(tracker.GetQueuedEvents().empty()) << "no level is played";

    PushState("level", {CGame::STATE_IN_GAME});
    game->SendLevelTrackingEvent(CGame::TRACK_ACTION_PAUSE, false, false);
    catalogue.SetCurrentCampaignLevel(1); // not reported
    game->SendLevelTrackingEvent(CGame::TRACK_ACTION_PAUSE, false, false);
    // Three reports are sent and one is queued: the first comes before the in-game state is
    // pushed, and the third is for the level named L309.
    ASSERT_EQ(tracker.GetQueuedEvents().size(), 1u);
    const bkot::TrackingManager::Event& event = tracker.GetQueuedEvents()[0];
    EXPECT_EQ(event.type, CGame::TRACK_LEVEL_REPORT);
    EXPECT_EQ(event.values[0], 28339);
    EXPECT_EQ(event.values[1], 62);
    EXPECT_EQ(event.values[2], CGame::TRACK_ACTION_PAUSE);
}

// A match of mode 3 (10 minutes, 25 to win, 8 players) 75.5 s in, with this device's player 1 active with a score
// of 7 and 40 match points, and team 2 one round ahead.
class TrackedMatch : public GameMpManager {
public:
    TrackedMatch(bool hosting, bool localConnection) {
        m_transport = std::make_unique<Comms>(hosting, localConnection);
        m_myPlayerId = 1;
        SetGameMode(3);
        SetTimeLimitMinutes(10);
        SetScoreLimit(25);
        SetMaxPlayers(8);
        // Reported as 75: match time drops the half second, whereas a campaign level's time is
        // rounded up.
        SetElapsedMatchTime(75500);
        AwardRoundWon(2);
        // This is the player whose id was set above, so score 7 and 40 match points are the
        // figures that reports give as the device's own.
        MpPlayer& me = GetPlayer(1);
        me.active = true;
        me.score = 7;
        me.matchPoints = 40;
    }
};

// Maps named by the string ids after "L", the current one the harbour (902).
class MatchMaps {
public:
    MatchMaps() {
        NumberedTexts texts;
        IProgressHost* previousHost = GetProgressHost();
        SetProgressHost(&texts);
        CComponentGameLevels campaign;
        CComponentMPLevels maps;
        // The order matters: L902 comes second and so gets index 1, which is made current below.
        for (const char* key : {"L907", "L902"}) {
            CContainerMPLevel& map = maps.levels.emplace_back();
            map.nameKey = key;
            map.listed = true;
        }
        catalogue.Build(&campaign, &maps);
        // Must happen before the constructor returns, because the texts are a local object and the
        // host pointer would outlive them.
        SetProgressHost(previousHost);
        catalogue.SetCurrentLevel(1);
    }
    // The tests do not hand this catalogue to anyone, but it has to stay alive while they send
    // reports, so MatchMaps is kept in scope for the whole test.
    CLevelCatalogue catalogue;
};

// The values of each event of the type queued, all of an event's slots (those after its values stay 0).
std::vector<std::vector<int32_t>> EventsOfType(const FakeTracker& tracker, int32_t type) {
    std::vector<std::vector<int32_t>> values;
    for (const bkot::TrackingManager::Event& event : tracker.added) {
        if (event.type == type) {
            values.emplace_back(std::begin(event.values), std::end(event.values));
        }
    }
    return values;
}

// The slots of an event with these values.
std::vector<int32_t> Slots(std::vector<int32_t> values) {
    // Pads with zeros to the full slot count, matching what EventsOfType copies, so a stray value
    // in an unused slot fails the comparison.
    values.resize(bkot::TrackingManager::Event::kMaxValues, 0);
    return values;
}

// A match's level report carries the connection (the menus' code, else by connection and tournament), the map,
// mode and settings, the action, the match time and the player's figures; every action but the begin and the
// pause is followed by the player's place, the two teams' scores and the match points.
TEST_F(GameFrameTest, AMatchLevelReportCarriesTheMatchAndThePlayersFigures) {
    const MatchMaps maps;
    PushState("level", {CGame::STATE_IN_GAME});
    // A trackedMode of -1 leaves the first value to the flags: 28350 online, 28349 for a
    // tournament, 28352 for a local match. In the last case the menus' 28351 wins although the
    // match is local. The role is passed through as it is, -1 included. Figures {1, 0, 1, 40} read
    // as first place, team scores 0 and 1, and 40 match points; begin and pause expect none.
    const struct {
        const char* what;
        bool local;
        bool tournament;
        int32_t trackedMode;
        int32_t trackedRole;
        int32_t action;
        std::vector<int32_t> report;
        std::vector<std::vector<int32_t>> figures;
    } cases[] = {
        {"online begin",
         false,
         false,
         -1,
         -1,
         28309,
         {28350, -1, 28363, 28358, 10, 25, 8, 28369, 0, 28309, 75, 7, 40},
         {}},
        {"tournament end",
         false,
         true,
         -1,
         28354,
         28314,
         {28349, 28354, 28363, 28358, 10, 25, 8, 28369, 40, 28314, 75, 7, 40},
         {{1, 0, 1, 40}}},
        {"local pause",
         true,
         false,
         -1,
         -1,
         28316,
         {28352, -1, 28363, 28358, 10, 25, 8, 28369, 0, 28316, 75, 7, 40},
         {}},
        {"menus' code, quit",
         true,
         false,
         28351,
         28353,
         28694,
         {28351, 28353, 28363, 28358, 10, 25, 8, 28369, 0, 28694, 75, 7, 40},
         {{1, 0, 1, 40}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tracker for each case starts with no events, so reports from earlier cases cannot
        // be counted.
        FakeTracker tracker(log);
        TrackedMatch match(false, c.local);
        match.SetTrackedMatchMode(c.trackedMode);
        match.SetTrackedConnectionRole(c.trackedRole);
        game->SendLevelTrackingEvent(c.action, true, c.tournament);
        // Comparing with a list of one report checks its contents and also that it was sent just
        // once.
        EXPECT_EQ(EventsOfType(tracker, MatchLevelTracking::kLevelReportEvent),
                  std::vector<std::vector<int32_t>>{Slots(c.report)});
        std::vector<std::vector<int32_t>> figures;
        for (const std::vector<int32_t>& values : c.figures) {
            figures.push_back(Slots(values));
        }
        // An empty expected list requires that no figures event was queued at all.
        EXPECT_EQ(EventsOfType(tracker, MatchLevelTracking::kMatchFiguresEvent), figures);
        EXPECT_EQ(EventsOfType(tracker, CGame::TRACK_LEVEL_REPORT).size(), 0u) << "no campaign report";
    }
}

// The match's begin, on the host that sends it and on a client that receives it, reports the level once; nothing
// is reported before the level plays.
TEST_F(GameFrameTest, AMatchBeginReportsTheMatchLevelOnce) {
    const MatchMaps maps;
    for (const bool hosting : {true, false}) {
        SCOPED_TRACE(hosting ? "host" : "client");
        FakeTracker tracker(log);
        TrackedMatch match(hosting, true);
        const uint8_t begin[] = {132, 0, 0, 0x13, 0x88};
        // A failed ASSERT returns only from this lambda, which must therefore return void; the
        // test itself goes on to the next check.
        const auto beginMatch = [&] {
            if (hosting) {
                match.SendMatchBegin();
            } else {
                ASSERT_TRUE(match.HandleMatchBeginMessage(begin, sizeof begin));
            }
        };
        beginMatch();
        EXPECT_TRUE(EventsOfType(tracker, MatchLevelTracking::kLevelReportEvent).empty()) << "no level plays yet";
        PushState("level", {CGame::STATE_IN_GAME});
        // The same begin is repeated now that a level plays, so the single report below must come
        // from this second call.
        beginMatch();
        EXPECT_EQ(EventsOfType(tracker, MatchLevelTracking::kLevelReportEvent).size(), 1u);
        // Without clearing the stack the client pass would start with a level already playing, and
        // its check for no report would fail.
        game->GetStateStack().Clear();
    }
}

} // namespace
} // namespace gametest
