// The online menu states' connection check: which lobby errors, with Wi-Fi on or off, end the multiplayer game
// and put the connection-lost screen of which kind in place of the state that checked.
#include "Screens/CMenuGameState.h"

#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CConnectionLostState.h"
#include "Screens/CFriendsListState.h"
#include "Screens/CStoreState.h"
#include "Screens/StateTypeIds.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/src/Screens/ScreensTestGame.h"

#include "IO/Network/WLan/Reachability.h"
#include "platform/net/NetworkReachability.h"

#include <gtest/gtest.h>

namespace {

// An online menu state: the check comes first, and an update that goes on past it is counted.
class COnlineMenuTestState : public CMenuGameState {
public:
    // The counter belongs to the test, so it can still be read after the stack has replaced this
    // state.
    explicit COnlineMenuTestState(int* updatesPastCheck) : m_updatesPastCheck(updatesPastCheck) {}
    void Update() override {
        CMenuGameState::Update();
        // Non-zero means the connection-lost screen has taken this state's place. Returning here
        // leaves the counter at 0, which the test reads as an update that stopped at the check.
        if (CheckConnectionLost() != 0) {
            return;
        }
        ++*m_updatesPastCheck;
    }

private:
    int* m_updatesPastCheck;
};

// Scripts what the reachability check for the link-local address reports; flags of 0 mean not
// reachable. The shared Reachability is reset first so that no object from an earlier case answers
// with its old state. Call it before the state is updated.
void SetWiFi(bool connected) {
    using namespace platform::net;
    Reachability::resetSharedReachability();
    ScriptReachabilityFlags("169.254.0.0", connected ? kReachabilityFlagReachable | kReachabilityFlagIsDirect : 0);
}

TEST(CMenuGameStateTest, LostConnectionsBecomeTheConnectionLostScreenOfTheirKind) {
    // Not a screen kind: it marks the rows where the checking state must remain on top.
    constexpr int32_t kStays = -1;
    const struct {
        bool wifi;
        int32_t lobbyError;
        // Missing Wi-Fi outranks the lobby error: 16464 gives kind 3 without Wi-Fi and kind 5 with
        // it, and 42 is ignored only while Wi-Fi is on. Of the negative errors, -1 keeps the state
        // but -2 ends it.
        int32_t kind;
    } cases[] = {
        {false, 0, 3}, {false, 16464, 3}, {false, 42, 3},     {true, 41, 0},     {true, 40, 0},      {true, 50, 0},
        {true, -2, 0}, {true, 16464, 5},  {true, 42, kStays}, {true, 0, kStays}, {true, -1, kStays},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Wi-Fi " << c.wifi << ", lobby error " << c.lobbyError);
        SetWiFi(c.wifi);
        ScreensTestGame game;
        GameMpManager multiplayer;
        COnlineHub hub;
        // The game kind and both flags are set away from their cleared values, so the checks below
        // can tell a reset from a state that was never touched.
        multiplayer.SetGameKind(GameMpManager::GAME_KIND_ONLINE);
        multiplayer.SetReturningFromMatch(true);
        multiplayer.SetArmoryRequested(true);
        hub.GetLobby().SetErrorId(c.lobbyError);
        // A state underneath makes replacing visible in the top index: it stays 1, where covering
        // would give 2 and a plain pop 0.
        game.Stack().PushState(new CountingState(nullptr, StateTypeId::kMainMenu));
        int updatesPastCheck = 0;
        auto* online = new COnlineMenuTestState(&updatesPastCheck);
        game.Stack().PushState(online);

        game.Stack().UpdateTop();

        ASSERT_EQ(game.Stack().GetTopIndex(), 1) << "the checking state is replaced, not covered";
        if (c.kind == kStays) {
            EXPECT_EQ(game.Stack().GetTop(), online);
            EXPECT_EQ(updatesPastCheck, 1);
            EXPECT_EQ(multiplayer.GetGameKind(), GameMpManager::GAME_KIND_ONLINE);
            EXPECT_TRUE(multiplayer.IsReturningFromMatch());
            EXPECT_TRUE(multiplayer.IsArmoryRequested());
            continue;
        }
        const auto* lost = dynamic_cast<const CConnectionLostState*>(game.Stack().GetTop());
        ASSERT_NE(lost, nullptr);
        EXPECT_EQ(lost->GetKind(), c.kind);
        EXPECT_EQ(updatesPastCheck, 0);
        EXPECT_EQ(multiplayer.GetGameKind(), GameMpManager::GAME_KIND_NONE);
        EXPECT_FALSE(multiplayer.IsReturningFromMatch());
        EXPECT_FALSE(multiplayer.IsArmoryRequested()) << "the armory request is dropped";
    }
    // The script and the shared object outlive the loop, so both are cleared for the tests that
    // run afterwards.
    platform::net::ClearReachabilityScript();
    Reachability::resetSharedReachability();
}

// The store and the friends list: with Wi-Fi gone they give way to the connection-lost screen before anything
// else; with Wi-Fi on they pop on "PopState".
TEST(CMenuGameStateTest, TheStoreAndTheFriendsListCheckTheConnectionBeforeTheirCommands) {
    const struct {
        const char* name;
        // A factory rather than an instance, because each state is pushed twice, once per Wi-Fi
        // setting, on a new stack each time.
        gxGameState* (*make)();
    } cases[] = {
        {"store", []() -> gxGameState* { return new CStoreState; }},
        {"friends list", []() -> gxGameState* { return new CFriendsListState; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool wifi : {false, true}) {
            SetWiFi(wifi);
            ScreensTestGame game;
            game.Stack().PushState(new CountingState(nullptr, StateTypeId::kMainMenu));
            game.Stack().PushState(c.make());
            // The command is given before the update that checks the connection. Without Wi-Fi the
            // top index must still be 1 with the connection-lost screen there; had the pop been
            // carried out first, only the main menu at index 0 would be left.
            game.Stack().GetTop()->OnCommand("PopState");
            game.Stack().UpdateTop();
            if (wifi) {
                EXPECT_EQ(game.Stack().GetTopIndex(), 0);
            } else {
                ASSERT_EQ(game.Stack().GetTopIndex(), 1);
                EXPECT_NE(dynamic_cast<const CConnectionLostState*>(game.Stack().GetTop()), nullptr);
            }
        }
    }
    platform::net::ClearReachabilityScript();
    Reachability::resetSharedReachability();
}

} // namespace
