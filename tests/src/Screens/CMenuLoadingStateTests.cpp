// The menu loading screen: "menus.lvc" opened on the sixth update, the manager's record steps, and the hand-over
// to the main menu with the title splash, two fixed screens or the restored front end; a missing or rejected
// container is logged once and the front end runs over empty menus.
#include "Screens/CMenuLoadingState.h"

#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuScreen.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CMainMenuState.h"
#include "Screens/CTitleSplashState.h"

#include "bkf/DebugOutput.h"
#include "tests/support/MemoryFileDevice.h"
#include "tools/menus/CMenusWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CMenuLoadingStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEngineDevice(device);
        game = GetGame();
    }
    void TearDown() override {
        game->GetStateStack().Clear();
        DestroyGame();
        SetEngineDevice(nullptr);
    }

    // A container of that many screens, ids 150001 upwards; the first is the jump's first screen when asked.
    static std::string Menus(int screens) {
        CMenusWriter writer;
        for (int i = 0; i < screens; ++i) {
            writer.AddScreen(150001 + i);
        }
        return writer.Build();
    }

    CMenuLoadingState* Push(bool titleSplash, bool jump) {
        auto* loading = new CMenuLoadingState(titleSplash, jump);
        game->GetStateStack().PushState(loading);
        return loading;
    }

    // Updates the top state until the menu loading leaves the top; the updates that took.
    int UpdatesToHandOver() {
        int updates = 0;
        while (updates < 200 && game->GetStateStack().GetTop() != nullptr &&
               game->GetStateStack().GetTop()->IsType(CMenuLoadingState::kTypeId)) {
            game->GetStateStack().UpdateTop();
            ++updates;
        }
        return updates;
    }

    vantor::Ptr<tests::NullDriverDevice> device{new tests::NullDriverDevice};
    GlobalEventManager events;
    CMenuManager menus;
    CGame* game = nullptr;
};

TEST_F(CMenuLoadingStateTest, TheContainerOpensOnTheSixthUpdateAndTheHandOverFollowsTheRecordSteps) {
    const struct {
        int records;
        int handOverUpdate;
    } cases[] = {{20, 36}, {25, 37}, {60, 38}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        device->files->files["menus.lvc"] = Menus(c.records);
        const CMenuLoadingState* loading = Push(true, false);
        for (int update = 0; update < 5; ++update) {
            game->GetStateStack().UpdateTop();
        }
        EXPECT_FALSE(loading->HasContainer());
        game->GetStateStack().UpdateTop();
        EXPECT_TRUE(loading->HasContainer());
        EXPECT_EQ(6 + UpdatesToHandOver(), c.handOverUpdate);
        EXPECT_EQ(menus.GetScreens().size(), static_cast<size_t>(c.records));
        // The title splash is above the main menu when the hand-over update ends.
        ASSERT_EQ(game->GetStateStack().GetTopIndex(), 1);
        EXPECT_TRUE(game->GetStateStack().GetTop()->IsType(CTitleSplashState::kTypeId));
        EXPECT_TRUE(game->GetStateStack().GetTop()->GetPreviousState(0)->IsType(CMainMenuState::kTypeId));
        game->GetStateStack().Clear();
        menus.Unload();
    }
}

TEST_F(CMenuLoadingStateTest, TheFlagsChooseWhatFollowsTheMainMenu) {
    CMenusWriter writer;
    writer.AddScreen(150567).AddScreen(150573);
    device->files->files["menus.lvc"] = writer.Build();

    EXPECT_FALSE(menus.IsDirectEntry());
    Push(false, true);
    UpdatesToHandOver();
    ASSERT_EQ(game->GetStateStack().GetTopIndex(), 0);
    EXPECT_TRUE(game->GetStateStack().GetTop()->IsType(CMainMenuState::kTypeId));
    EXPECT_EQ(menus.GetScreenHistory(), (std::vector<int32_t>{150567, 150573}));
    // The jump enters the menus directly, which their info text tells.
    EXPECT_TRUE(menus.IsDirectEntry());
    ASSERT_NE(menus.GetTopScreen(), nullptr);
    EXPECT_EQ(menus.GetTopScreen()->GetId(), 150573);
    game->GetStateStack().Clear();
    menus.Unload();
    menus.Reset();

    // Neither flag: the game restores the front end, which for a plain start opens nothing more.
    Push(false, false);
    UpdatesToHandOver();
    ASSERT_EQ(game->GetStateStack().GetTopIndex(), 0);
    EXPECT_TRUE(game->GetStateStack().GetTop()->IsType(CMainMenuState::kTypeId));
    EXPECT_TRUE(menus.GetScreenHistory().empty());
}

TEST_F(CMenuLoadingStateTest, EveryHandOverStartsTheTickerFromItsStandingTexts) {
    device->files->files["menus.lvc"] = Menus(1);
    GameMpManager multiplayer;
    for (const bool titleSplash : {true, false}) {
        SCOPED_TRACE(titleSplash);
        multiplayer.SetInfoMessages({});
        ASSERT_EQ(multiplayer.GetCurrentRotatingText(), nullptr);
        Push(titleSplash, false);
        UpdatesToHandOver();
        EXPECT_NE(multiplayer.GetCurrentRotatingText(), nullptr);
        game->GetStateStack().Clear();
        menus.Unload();
    }
}

TEST_F(CMenuLoadingStateTest, AMissingOrRejectedContainerIsLoggedOnceAndTheFrontEndRunsWithoutMenus) {
    const std::string good = Menus(3);
    std::string version2 = good;
    // The version follows the "DICT" header (4 + 4 + 1 bytes) and the magic.
    ASSERT_EQ(version2.compare(0, 4, "DICT"), 0);
    version2[9 + 3] = 2;
    const struct {
        const char* what;
        std::string bytes;
        bool present;
        const char* log;
    } cases[] = {
        {"missing", "", false, "menus.lvc is missing"},
        {"empty", "", true, "menus.lvc is empty"},
        {"version 2", version2, true, "menus.lvc is not a menu container"},
        {"cut in the header", good.substr(0, 10), true, "menus.lvc is not a menu container"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device->files->files.erase("menus.lvc");
        if (c.present) {
            device->files->files["menus.lvc"] = c.bytes;
        }
        const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
        testing::internal::CaptureStdout();
        Push(true, false);
        const int updates = UpdatesToHandOver();
        const std::string output = testing::internal::GetCapturedStdout();
        bkf::SetDebugOutputEnabled(wasEnabled);
        // Steps 0 to 13 once each (without a container the manager's loading ends at its first call), then the
        // hand-over.
        EXPECT_EQ(updates, 15);
        EXPECT_NE(output.find(c.log), std::string::npos) << output;
        EXPECT_EQ(output.find("[menus]"), output.rfind("[menus]")) << output;
        EXPECT_TRUE(menus.GetScreens().empty());
        EXPECT_TRUE(game->GetStateStack().GetTop()->IsType(CTitleSplashState::kTypeId));
        game->GetStateStack().Clear();
        menus.Unload();
    }
}

TEST_F(CMenuLoadingStateTest, EachNewTopIsLoggedWithItsTypeId) {
    device->files->files["menus.lvc"] = Menus(1);
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    Push(true, false);
    UpdatesToHandOver();
    game->GetStateStack().PopState();
    const std::string output = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasEnabled);
    size_t at = 0;
    for (const char* line : {"[states] top 44", "[states] top 60", "[states] top 37", "[states] top 60"}) {
        at = output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << output;
        ++at;
    }
}

} // namespace
