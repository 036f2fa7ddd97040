// The hacking minigame's start and end: it keeps its object and board, and ends once with EvMinigame.
#include "Screens/CHackingMinigameState.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"

#include <gtest/gtest.h>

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
    // Until its play comes, a frame of the minigame ends it as a quit.
    CHackingMinigameState quit(13);
    quit.Update();
    quit.Update();
    EXPECT_TRUE(quit.IsFinished());
    events.Update();
    EXPECT_EQ(results.results, (std::vector<std::pair<uint8_t, int32_t>>{{1, 12}, {0, 13}}));
    events.RemoveReceiver(EVENT_MINIGAME, &results);
    events.Update();
}

} // namespace
