// The level's message boxes driven by script commands through the level's real interface: timed messages
// queued by "ShowMessage2", both boxes cleared by "HideMessage", and a conversation whose end wakes a script
// waiting for it.
#include "Events/GlobalEventManager.h"
#include "HUD/CLevelUi.h"
#include "Level/CLevel.h"

#include "ScriptHostFixture.h"
#include "tests/src/HUD/HudTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace scripttest {
namespace {

constexpr int32_t kScriptFrameMs = 16;

// A level with the application's interface maker, and a level text table that knows "STR_A" (1) and "STR_B" (2).
class MessageBoxCommandTest : public ScriptHostTest {
protected:
    void SetUp() override {
        ScriptHostTest::SetUp();
        SetLevelUiFactory(&CLevelUi::Create);
        level = std::make_unique<CLevel>();
        texts.ids = {{"STR_A", 1}, {"STR_B", 2}};
        texts.texts = {{{ILevelHost::kLevelTextTable, 1}, "Alpha."}, {{ILevelHost::kLevelTextTable, 2}, "Bravo."}};
    }
    void TearDown() override {
        level.reset();
        SetLevelUiFactory(nullptr);
        ScriptHostTest::TearDown();
    }
    CLevelUi& Ui() { return *dynamic_cast<CLevelUi*>(level->GetUi()); }
    // One frame of the level, then the events it posted are delivered.
    void Frame() {
        level->Update(kScriptFrameMs);
        events.Update();
    }
    // Frames until a message of that duration has run out, and the frame that takes the next one.
    void FramesPast(int32_t durationMs) {
        for (int32_t shown = 0; shown <= durationMs; shown += kScriptFrameMs) {
            Frame();
        }
        Frame();
    }

    ScreenSizeScope screen{480, 320};
    GlobalEventManager events;
    LevelTextHost texts;
    std::unique_ptr<CLevel> level;
};

// Three keys, one unknown: the two known ones are queued with their own times, the unknown one is skipped.
TEST_F(MessageBoxCommandTest, ShowMessage2QueuesTheKnownKeys) {
    ASSERT_EQ(Run("ShowMessage2('STR_A', 'STR_NONE', 'STR_B', '', 500, 600, 700, 200, 'font_medium')"), 0) << Log();
    const CTimedMessageQueue& lines = Ui().GetMessageLines();
    Frame();
    ASSERT_NE(lines.GetShownMessage(), nullptr);
    EXPECT_EQ(lines.GetShownMessage()->textId, 1);
    EXPECT_EQ(lines.GetShownMessage()->durationMs, 500);
    FramesPast(500);
    ASSERT_NE(lines.GetShownMessage(), nullptr);
    EXPECT_EQ(lines.GetShownMessage()->textId, 2);
    EXPECT_EQ(lines.GetShownMessage()->durationMs, 700);
    FramesPast(700);
    EXPECT_EQ(lines.GetShownMessage(), nullptr);
}

// "HideMessage" stops the running conversation and empties the message queue.
TEST_F(MessageBoxCommandTest, HideMessageClearsTheConversationAndTheQueue) {
    ASSERT_EQ(Run("ShowDialogMessage('STR_A', 'STR_B', 1000) "
                  "ShowMessage2('STR_A', 'STR_B', '', '', 500, 500, 0, 200, 'font_medium')"),
              0)
        << Log();
    Frame();
    ASSERT_TRUE(Ui().GetDialogue().GetBox().IsEnabled());
    ASSERT_NE(Ui().GetMessageLines().GetShownMessage(), nullptr);
    ASSERT_EQ(Run("HideMessage()"), 0) << Log();
    EXPECT_FALSE(Ui().GetDialogue().GetBox().IsEnabled());
    for (int frame = 0; frame < 100; ++frame) {
        Frame();
        ASSERT_EQ(Ui().GetMessageLines().GetShownMessage(), nullptr) << frame;
    }
}

// A script that starts a conversation and waits for "MessageEnd" goes on once the last line is over.
TEST_F(MessageBoxCommandTest, TheEndOfAConversationEndsAScriptWait) {
    ASSERT_EQ(Run("function Talk() ShowDialogMessage('STR_A', 'STR_B', 300) WaitForEvent('MessageEnd') done = true end"),
              0)
        << Log();
    Start("Talk");
    events.Update();
    ASSERT_TRUE(Ui().GetDialogue().GetBox().IsEnabled()) << Log();
    int frames = 0;
    while (Ui().GetDialogue().GetBox().IsEnabled() && frames < 1000) {
        EXPECT_EQ(Type("done"), LUA_TNIL) << frames;
        Frame();
        ++frames;
    }
    ASSERT_FALSE(Ui().GetDialogue().GetBox().IsEnabled());
    EXPECT_EQ(Type("done"), LUA_TBOOLEAN) << Log();
}

} // namespace

} // namespace scripttest
