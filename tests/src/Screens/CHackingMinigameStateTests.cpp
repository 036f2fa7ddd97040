// The hacking minigame's start and end: it keeps its object and board, and ends once with EvMinigame.
#include "Screens/CHackingMinigameState.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Data/CDataStream.h"
#include "Game/CGame.h"
#include "Sound/CSoundManager.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/src/Screens/ScreensTestGame.h"
#include "tools/level/HackingBoardWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MinigameResults : public IEventRecv {
public:
    void OnEvent(const EventRecord* event, EventManager* /*sender*/) override {
        const auto* result = static_cast<const EvMinigame*>(event);
        results.emplace_back(result->won, result->objectId);
    }
    std::vector<std::pair<uint8_t, int32_t>> results;
};

TEST(CHackingMinigameStateTest, TheGameEndsOnceAndTellsItsObjectTheResult) {
    GlobalEventManager events;
    MinigameResults results;
    events.AddReceiver(EVENT_MINIGAME, &results);
    events.Update();

    CHackingMinigameState won(12);
    won.SetBoardFile("board_2.txt");
    EXPECT_TRUE(won.IsType(CHackingMinigameState::kTypeId));
    EXPECT_EQ(won.GetBoardFile(), "board_2.txt");
    won.Finish(true);
    won.Finish(false);
    won.Update();
    // Without a board there is no start cell: the first frame ends the play as a loss, the next one reports it.
    CHackingMinigameState quit(13);
    quit.Update();
    quit.Update();
    EXPECT_TRUE(quit.IsFinished());
    events.Update();
    EXPECT_EQ(results.results, (std::vector<std::pair<uint8_t, int32_t>>{{1, 12}, {0, 13}}));
    events.RemoveReceiver(EVENT_MINIGAME, &results);
    events.Update();
}

HackingPlay::SGeometry StateTestGeometry() {
    HackingPlay::SGeometry geometry;
    geometry.boardWidth = 512;
    geometry.boardHeight = 384;
    geometry.packetSize = 16;
    return geometry;
}

bool LoadStateBoard(CHackingMinigameState& state, const std::string& text) {
    std::vector<char> bytes(text.begin(), text.end());
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    return state.LoadBoard(stream, StateTestGeometry());
}

TEST(CHackingMinigameStateTest, ABoardCutShortOrWithoutAStartEndsTheGameAsALoss) {
    const std::string whole = HackingBoardWriter::Text({"D0"});
    for (const std::string& text : {whole.substr(0, 40), HackingBoardWriter::Text({"00E0"}), std::string()}) {
        GlobalEventManager events;
        MinigameResults results;
        events.AddReceiver(EVENT_MINIGAME, &results);
        events.Update();
        CHackingMinigameState state(21);
        EXPECT_FALSE(LoadStateBoard(state, text));
        state.Frame(16);
        state.Frame(16);
        EXPECT_TRUE(state.HasLeft());
        events.Update();
        EXPECT_EQ(results.results, (std::vector<std::pair<uint8_t, int32_t>>{{0, 21}}));
        events.RemoveReceiver(EVENT_MINIGAME, &results);
        events.Update();
    }
}

TEST(CHackingMinigameStateTest, TouchesReachThePlayAndTheHelpOverlayPausesIt) {
    GlobalEventManager events;
    MinigameResults results;
    events.AddReceiver(EVENT_MINIGAME, &results);
    events.Update();
    CHackingMinigameState state(30);
    // The packet bounces between a block and its start; a corner waits in row 3, column 3.
    ASSERT_TRUE(LoadStateBoard(state, HackingBoardWriter::Text({"B000D2", "", "", "B0B0B0A1"})));
    for (int frame = 0; frame < 4; ++frame) {
        state.Frame(16);
    }
    EvTouchScreenPress press;
    press.x = 3 * 64 + 32;
    press.y = 3 * 64 + 32;
    press.pressed = 1;
    events.PostEvent(press);
    events.Update();
    ASSERT_TRUE(state.GetPlay().IsHolding());

    state.ShowHelp(true);
    const int32_t x = state.GetPlay().GetPacketX();
    for (int frame = 0; frame < 100; ++frame) {
        state.Frame(16);
    }
    EXPECT_EQ(state.GetPlay().GetPacketX(), x);
    EXPECT_EQ(state.GetPlay().GetHoldMs(), 0);
    state.ShowHelp(false);
    state.Frame(16);
    EXPECT_NE(state.GetPlay().GetPacketX(), x);
    EXPECT_EQ(state.GetPlay().GetHoldMs(), 16);

    // Released at once, the hold is a tap that turns the corner.
    EvTouchScreenPress release = press;
    release.pressed = 0;
    events.PostEvent(release);
    events.Update();
    EXPECT_EQ(state.GetPlay().GetBoard().At(3, 3)->parameter, '0');

    // The quit ends the game as a loss; the result is posted once.
    state.Finish(false);
    state.Frame(16);
    state.Frame(16);
    events.Update();
    EXPECT_EQ(results.results, (std::vector<std::pair<uint8_t, int32_t>>{{0, 30}}));
    events.RemoveReceiver(EVENT_MINIGAME, &results);
    events.Update();
}

// Records the minigame's pause and resume of every sound but the music.
class EffectsRecorder : public CSoundManager {
public:
    void PauseAllButMusic() override { calls.emplace_back("pause"); }
    void ResumeAllButMusic() override { calls.emplace_back("resume"); }
    std::vector<std::string> calls;
};

// Over the level's state: the effects pause on entering; at the end the result is posted and the effects resume
// while the minigame is still on the stack, and it leaves at the frame's safe point.
TEST(CHackingMinigameStateTest, TheEffectsPauseWhileItRunsAndResumeWithTheResultBeforeThePop) {
    EffectsRecorder sound;
    ScreensTestGame game;
    MinigameResults results;
    GlobalEventManager* events = GlobalEventManager::Get();
    ASSERT_NE(events, nullptr);
    events->AddReceiver(EVENT_MINIGAME, &results);
    events->Update();
    game.Stack().PushState(new CountingState(nullptr, 2));
    // No board file: the game ends as a loss at its first frame.
    game.Stack().PushState(new CHackingMinigameState(40));
    EXPECT_EQ(sound.calls, std::vector<std::string>{"pause"});

    game.Stack().UpdateTop();
    game.Stack().UpdateTop();
    ASSERT_TRUE(game.Stack().GetTop()->IsType(CHackingMinigameState::kTypeId));
    EXPECT_EQ(GetGameIfCreated()->GetPendingPops(), 1);
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"pause", "resume"}));
    events->Update();
    EXPECT_EQ(results.results, (std::vector<std::pair<uint8_t, int32_t>>{{0, 40}}));
    events->RemoveReceiver(EVENT_MINIGAME, &results);
    events->Update();
}

} // namespace
