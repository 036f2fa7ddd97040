// The game-play state plays the level it was handed; the running level belongs to itself, so a newer
// level that replaced it is neither updated nor ended by the old state.
#include "Screens/CGameplayState.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Screens/StateTypeIds.h"

#include "tests/src/Level/NullLevelUi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(CGameplayStateTest, LeavingEndsTheLevelItPlays) {
    CGameplayState state(std::make_unique<CLevel>());
    ASSERT_NE(state.GetLevel(), nullptr);
    EXPECT_EQ(state.GetLevel(), GetLevel());
    state.Exit();
    EXPECT_EQ(GetLevel(), nullptr);
    EXPECT_EQ(state.GetLevel(), nullptr);
}

TEST(CGameplayStateTest, AStateWhoseLevelWasReplacedLeavesTheNewLevelAlone) {
    auto state = std::make_unique<CGameplayState>(std::make_unique<CLevel>());
    // A new level, even one at the old one's address, is not the state's.
    auto* newer = new CLevel;
    EXPECT_EQ(state->GetLevel(), nullptr);
    state->Update();
    EXPECT_EQ(newer->GetLevelTime(), 0);
    state.reset();
    EXPECT_EQ(GetLevel(), newer);
    delete newer;
    EXPECT_EQ(GetLevel(), nullptr);
}

// A finger pressed on the screen reaches the level: in a skippable cut-scene it shows the skip button; a lifted
// finger does not.
TEST(CGameplayStateTest, APressOnTheScreenReachesTheLevel) {
    GlobalEventManager events;
    CGameplayState state(std::make_unique<CLevel>());
    events.Update();
    CLevel& level = *state.GetLevel();
    auto player = std::make_unique<CGameObject>(15);
    player->AddComponent(new PlayerComponent(player.get()));
    level.SetPlayer(std::move(player));
    level.BeginCutscene({}, 1, false);

    EvTouchScreenPress touch;
    touch.pressed = 0;
    events.PostEvent(touch);
    events.Update();
    EXPECT_FALSE(level.GetSkipButton().visible);
    touch.pressed = 1;
    events.PostEvent(touch);
    events.Update();
    EXPECT_TRUE(level.GetSkipButton().visible);
    // Once the state has gone, presses reach nothing.
    state.Exit();
    events.PostEvent(touch);
    events.Update();
}

} // namespace

namespace {

class MarkerState : public gxGameState {
public:
    explicit MarkerState(bool& entered) : m_entered(entered) {}
    int Enter() override {
        m_entered = true;
        return 0;
    }
    void Update() override {}
    void Paint() override {}

private:
    bool& m_entered;
};

// A pending state takes the game-play state's place at its next update, before the level runs a frame, and the
// level ends with the state.
TEST(CGameplayStateTest, APendingStateReplacesItAtTheNextUpdateBeforeTheLevel) {
    CGame* game = GetGame();
    auto* state = new CGameplayState(std::make_unique<CLevel>());
    game->GetStateStack().PushState(state);
    const uint32_t changes = game->GetStateStack().GetChangeCount();
    bool entered = false;
    auto* pending = new MarkerState(entered);
    state->SetPendingState(pending);
    EXPECT_EQ(game->GetStateStack().GetTop(), state);
    game->GetStateStack().UpdateTop();
    EXPECT_EQ(game->GetStateStack().GetTop(), pending);
    EXPECT_TRUE(entered);
    EXPECT_GT(game->GetStateStack().GetChangeCount(), changes);
    EXPECT_EQ(GetLevel(), nullptr);
    DestroyGame();
}

} // namespace

namespace {

std::vector<std::string>& UiCalls() {
    static std::vector<std::string> calls;
    return calls;
}

// Records what the game-play state asks of the level's interface.
class RecordingUi : public leveltest::NullLevelUi {
public:
    void PushControlsState() override { UiCalls().push_back("push"); }
    void PopControlsState() override { UiCalls().push_back("pop"); }
    void EnableControl(EControlRole role, bool enabled) override {
        UiCalls().push_back(std::to_string(role) + (enabled ? " on" : " off"));
    }
    bool DrawInterface() override {
        UiCalls().push_back("draw");
        return true;
    }
};

// Notes the trigger's release.
class TriggerWeapons : public CWeaponManager {
public:
    void StopFire(int mode) override { UiCalls().push_back("stop fire " + std::to_string(mode)); }
};

std::unique_ptr<ILevelUi> MakeRecordingUi(CLevel& /*level*/) {
    return std::make_unique<RecordingUi>();
}

// Covered, the level's controls are saved and switched off and the player's trigger let go; uncovered, the
// controls are given back as they were.
TEST(CGameplayStateTest, CoveredTheControlsAreOffAndUncoveredAsBefore) {
    UiCalls().clear();
    SetLevelUiFactory(MakeRecordingUi);
    CGameplayState state(std::make_unique<CLevel>());
    SetLevelUiFactory(nullptr);
    auto player = std::make_unique<CGameObject>(15);
    auto* component = new PlayerComponent(player.get());
    component->SetWeaponManager(std::make_unique<TriggerWeapons>());
    player->AddComponent(component);
    state.GetLevel()->SetPlayer(std::move(player));
    state.Suspend();
    EXPECT_EQ(UiCalls(), (std::vector<std::string>{"push", "0 off", "1 off", "2 off", "3 off", "4 off", "5 off",
                                                   "6 off", "7 off", "stop fire 0"}));
    UiCalls().clear();
    state.Resume();
    EXPECT_EQ(UiCalls(), std::vector<std::string>{"pop"});
    // Without its level the state leaves the interface alone.
    state.Exit();
    UiCalls().clear();
    state.Suspend();
    state.Resume();
    EXPECT_TRUE(UiCalls().empty());
}

} // namespace

namespace {

// The level's frame is drawn through its interface.
TEST(CGameplayStateTest, ThePaintDrawsTheLevelThroughItsInterface) {
    UiCalls().clear();
    SetLevelUiFactory(MakeRecordingUi);
    CGameplayState state(std::make_unique<CLevel>());
    SetLevelUiFactory(nullptr);
    state.Paint();
    state.Paint();
    EXPECT_EQ(UiCalls(), (std::vector<std::string>{"draw", "draw"}));
    state.Exit();
}

} // namespace

namespace {

// A session of this device as its server.
class ResultsSession : public GameMpManager {
public:
    ResultsSession() { m_transport = std::make_unique<Comms>(true, true); }
};

// A screen of a given type, noting when it leaves.
class TypedScreen : public gxGameState {
public:
    TypedScreen(int type, bool& exited) : m_type(type), m_exited(exited) {}
    bool IsType(int typeId) const override { return typeId == m_type; }
    int Enter() override { return 0; }
    void Exit() override { m_exited = true; }
    void Update() override {}
    void Paint() override {}

private:
    int m_type;
    bool& m_exited;
};

// When the match's results are asked for, the screens that lie over a match go and the results come up over the
// level; another kind of screen stays under them.
TEST(CGameplayStateTest, AMatchsResultsPopTheScreensOverItAndComeUpOverTheLevel) {
    const struct {
        int coveringType;
        bool popped;
    } cases[] = {{StateTypeId::kPauseMenu, true},
                 {StateTypeId::kMatchMenu, true},
                 {75, true},
                 {StateTypeId::kMessageNotice, true},
                 {StateTypeId::kMainMenu, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coveringType);
        ResultsSession session;
        ASSERT_TRUE(GameMpManager::IsMultiplayerGame());
        CGame* game = GetGame();
        CStateStack& stack = game->GetStateStack();
        auto* gameplay = new CGameplayState(std::make_unique<CLevel>());
        stack.PushState(gameplay);
        bool coverExited = false;
        stack.PushState(new TypedScreen(c.coveringType, coverExited));
        gameplay->Update();
        EXPECT_EQ(stack.GetTopIndex(), 1) << "nothing asked for yet";

        session.SetShowResultsRequested(true);
        // The match goes on under its screens.
        gameplay->Update();
        ASSERT_NE(stack.GetTop(), nullptr);
        EXPECT_TRUE(stack.GetTop()->IsType(StateTypeId::kMatchResults));
        EXPECT_EQ(coverExited, c.popped);
        EXPECT_EQ(stack.GetTopIndex(), c.popped ? 1 : 2);
        EXPECT_FALSE(session.IsShowResultsRequested());
        DestroyGame();
    }
}

} // namespace
