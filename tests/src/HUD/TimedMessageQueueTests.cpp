// The level's timed messages: shown one after another for their own times, centred on the screen, and a full
// ring that keeps what it holds.
#include "HUD/CSpriteManager.h"
#include "HUD/CTimedMessageQueue.h"
#include "HudTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kQueueMediumFont = 1;

// A queue with the medium font loaded and a level text table whose id n reads "message n".
class TimedMessageQueueTest : public ::testing::Test {
protected:
    TimedMessageQueueTest() {
        font = CacheNew<RecordingFont>(sprites, "font_medium");
        for (int32_t id = 1; id <= 12; ++id) {
            host.texts[{ILevelHost::kLevelTextTable, id}] = "message " + std::to_string(id);
        }
    }

    // The ids on screen, in turn, over a few hundred updates of the step (the ids of a test are distinct).
    std::vector<int32_t> ShownIds(int32_t stepMs) {
        std::vector<int32_t> shown;
        for (int frame = 0; frame < 500; ++frame) {
            const CTimedMessageQueue::SMessage* message = queue.GetShownMessage();
            if (message != nullptr && (shown.empty() || shown.back() != message->textId)) {
                shown.push_back(message->textId);
            }
            queue.Update(stepMs);
        }
        return shown;
    }

    ScreenSizeScope screen{1024, 768};
    LevelTextHost host;
    CSpriteManager sprites;
    RecordingFont* font = nullptr;
    CTimedMessageQueue queue;
};

// Three messages added in one frame show from the next update, each for its own time, in order; the screen
// then stays empty until another is added, which shows from the following update.
TEST_F(TimedMessageQueueTest, MessagesShowInOrderForTheirTimes) {
    queue.Add(1, 1000, 300, kQueueMediumFont);
    queue.Add(2, 2000, 300, kQueueMediumFont);
    queue.Add(3, 500, 300, kQueueMediumFont);
    EXPECT_EQ(queue.GetShownMessage(), nullptr);

    struct SPhase {
        int32_t textId;
        int32_t durationMs;
    };
    for (const SPhase& phase : {SPhase{1, 1000}, SPhase{2, 2000}, SPhase{3, 500}}) {
        queue.Update(100); // the update that finds the screen empty takes the next message
        for (int32_t shownMs = 0; shownMs < phase.durationMs; shownMs += 100) {
            ASSERT_NE(queue.GetShownMessage(), nullptr) << phase.textId << " at " << shownMs;
            EXPECT_EQ(queue.GetShownMessage()->textId, phase.textId);
            queue.Update(100);
        }
        EXPECT_EQ(queue.GetShownMessage(), nullptr) << phase.textId;
    }
    queue.Update(100);
    EXPECT_EQ(queue.GetShownMessage(), nullptr);

    queue.Add(4, 700, 300, kQueueMediumFont);
    queue.Update(16);
    ASSERT_NE(queue.GetShownMessage(), nullptr);
    EXPECT_EQ(queue.GetShownText(), "message 4");
}

// The message is wrapped into its entry's width and drawn whole at half the screen width, 200 down, centred
// both ways, in the font of its kind; a kind that is not loaded draws nothing.
TEST_F(TimedMessageQueueTest, DrawsTheWrappedMessageAtTheCentre) {
    host.texts[{ILevelHost::kLevelTextTable, 5}] = "a few words to wrap";
    queue.Add(5, 1000, 8 * RecordingFont::kCharWidth, kQueueMediumFont);
    queue.Draw();
    EXPECT_TRUE(font->draws.empty());
    queue.Update(16);
    EXPECT_EQ(host.table, ILevelHost::kMainTextTable);
    EXPECT_EQ(queue.GetShownText(), "a few\nwords to\nwrap");
    queue.Draw();
    ASSERT_EQ(font->draws.size(), 1u);
    const RecordingFont::SDraw& draw = font->draws[0];
    EXPECT_EQ(draw.text, "a few\nwords to\nwrap");
    EXPECT_EQ(draw.x, 512);
    EXPECT_EQ(draw.y, 200);
    EXPECT_EQ(draw.anchor, 0x22);
    EXPECT_EQ(draw.alpha, 255);
    EXPECT_EQ(draw.end, CFont::kWholeText);

    queue.Clear();
    queue.Add(6, 1000, 300, 2);
    queue.Update(16);
    ASSERT_NE(queue.GetShownMessage(), nullptr);
    EXPECT_EQ(queue.GetShownMessage()->font, nullptr);
    queue.Draw();
    EXPECT_EQ(font->draws.size(), 1u);
}

// Clearing removes the message on screen at once and discards the waiting ones.
TEST_F(TimedMessageQueueTest, ClearRemovesTheShownAndTheWaiting) {
    queue.Add(1, 1000, 300, kQueueMediumFont);
    queue.Add(2, 1000, 300, kQueueMediumFont);
    queue.Update(16);
    ASSERT_NE(queue.GetShownMessage(), nullptr);
    queue.Clear();
    EXPECT_EQ(queue.GetShownMessage(), nullptr);
    EXPECT_TRUE(ShownIds(100).empty());
}

// A full ring drops the new message and keeps the rest: with one message on screen and nine waiting, an
// eleventh is dropped and the nine still show in order; before anything is shown all ten entries wait.
TEST_F(TimedMessageQueueTest, AFullRingDropsTheNewMessage) {
    struct SCase {
        const char* name;
        bool showFirst;
        std::vector<int32_t> expected;
    };
    const SCase cases[] = {
        {"one shown, nine waiting", true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"ten waiting", false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const SCase& c : cases) {
        queue.Clear();
        queue.Add(1, 300, 300, kQueueMediumFont);
        if (c.showFirst) {
            queue.Update(16);
        }
        for (int32_t id = 2; id <= 12; ++id) {
            queue.Add(id, 300, 300, kQueueMediumFont);
        }
        EXPECT_EQ(ShownIds(100), c.expected) << c.name;
    }
}

} // namespace
