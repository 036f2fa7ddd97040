// The game-play state plays the level it was handed; the running level belongs to itself, so a newer
// level that replaced it is neither updated nor ended by the old state.
#include "Screens/CGameplayState.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Objects/CGameObject.h"
#include "Player/PlayerComponent.h"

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
};

std::unique_ptr<ILevelUi> MakeRecordingUi(CLevel& /*level*/) {
    return std::make_unique<RecordingUi>();
}

// Covered, the level's controls are saved and switched off; uncovered, they are given back as they were.
TEST(CGameplayStateTest, CoveredTheControlsAreOffAndUncoveredAsBefore) {
    UiCalls().clear();
    SetLevelUiFactory(MakeRecordingUi);
    CGameplayState state(std::make_unique<CLevel>());
    SetLevelUiFactory(nullptr);
    state.Suspend();
    EXPECT_EQ(UiCalls(), (std::vector<std::string>{"push", "0 off", "1 off", "2 off", "3 off", "4 off", "5 off",
                                                   "6 off", "7 off"}));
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
