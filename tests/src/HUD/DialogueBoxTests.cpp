// Scripted conversations: lines timed by their voice recordings, skipping, the end event, the subtitles drawn at
// the bottom of the screen, and the controller that starts and replaces them.
#include "Events/EventIds.h"
#include "Events/GlobalEventManager.h"
#include "Events/IEventRecv.h"
#include "HUD/CDialogueController.h"
#include "HUD/CSpriteManager.h"
#include "HudTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kDialogueFrameMs = 10;

// Notes when the box fades and resumes the player's loop sound.
class LoopNotingBox : public CDialogueBox {
public:
    std::vector<std::string> loop;

protected:
    void FadeOutPlayerLoop() override { loop.emplace_back("fade"); }
    void ResumePlayerLoop() override { loop.emplace_back("resume"); }
};

// Counts the conversation-end events delivered.
class MessageEndCounter : public IEventRecv {
public:
    void OnEvent(const EventRecord* /*event*/, EventManager* /*sender*/) override { ++count; }
    int count = 0;
};

// A 480 x 320 screen (layout scale 1, the medium font), the level's lines, the voices and the event bus.
class DialogueBoxTest : public ::testing::Test {
protected:
    DialogueBoxTest() {
        font = CacheNew<RecordingFont>(sprites, "font_medium");
        events.AddReceiver(EVENT_MESSAGE_END, &ends);
        events.Update();
        box.SetLayout();
    }

    // Line id of the level text table with its text and the key that names its voice file.
    void Line(int32_t id, const std::string& text, const std::string& key) {
        host.texts[{ILevelHost::kLevelTextTable, id}] = text;
        host.keys[{ILevelHost::kLevelTextTable, id}] = key;
    }
    static std::vector<CLevel::SDialogName> Speakers(std::initializer_list<const char*> names) {
        std::vector<CLevel::SDialogName> speakers;
        for (const char* name : names) {
            speakers.push_back({name, {}});
        }
        return speakers;
    }
    // Frames of kDialogueFrameMs until the box leaves its current line (or stops); the milliseconds they took.
    int32_t RunLine() {
        const int32_t line = box.GetCurrentLine();
        int32_t elapsed = 0;
        while (box.IsEnabled() && box.GetCurrentLine() == line && elapsed < 60000) {
            box.Advance(kDialogueFrameMs);
            elapsed += kDialogueFrameMs;
        }
        return elapsed;
    }
    int DeliveredEnds() {
        events.Update();
        return ends.count;
    }

    ScreenSizeScope screen{480, 320};
    LevelTextHost host;
    CSpriteManager sprites;
    RecordingFont* font = nullptr;
    VoiceSounds sounds;
    GlobalEventManager events;
    MessageEndCounter ends;
    LoopNotingBox box;
};

// A 40-character line with a 4000 ms recording at speed 25 types at 50 characters a second (800 ms), holds 3200
// ms and gives way 4000 ms after it began; the next line has no recording and holds as long after its own
// typing. After the last line the box goes and event 69 is posted once.
TEST_F(DialogueBoxTest, VoicedLinesEndWithTheirRecordings) {
    const std::string forty = "Hold the line until the convoy gets here";
    ASSERT_EQ(forty.size(), 40u);
    Line(1, forty, "STR_DLG_ONE");
    Line(2, "Understood, holding.", "STR_DLG_TWO");
    sounds.durations["DLG_ONE.wav"] = 4000;

    ASSERT_TRUE(box.Start({1, 2}, Speakers({"Kira:", "Vance:"}), 25, 1000));
    EXPECT_TRUE(box.IsEnabled());
    EXPECT_FLOAT_EQ(box.GetTypingSpeed(), 50.0f);
    EXPECT_FLOAT_EQ(box.GetHoldTime(), 3200.0f);
    EXPECT_EQ(host.table, ILevelHost::kMainTextTable);

    const int32_t first = RunLine();
    EXPECT_GE(first, 4000);
    EXPECT_LE(first, 4000 + 3 * kDialogueFrameMs);
    ASSERT_EQ(box.GetCurrentLine(), 1);
    EXPECT_EQ(box.GetText(), "Understood, holding.");
    EXPECT_FLOAT_EQ(box.GetHoldTime(), 3200.0f) << "a line without recording keeps the hold before it";
    EXPECT_EQ(DeliveredEnds(), 0);

    const int32_t second = RunLine();
    EXPECT_GE(second, 400 + 3200);
    EXPECT_LE(second, 400 + 3200 + 3 * kDialogueFrameMs);
    EXPECT_FALSE(box.IsEnabled());
    EXPECT_EQ(DeliveredEnds(), 1);
    EXPECT_EQ(sounds.streams, (std::vector<std::string>{"DLG_ONE.wav", "DLG_TWO.wav"}));
    EXPECT_EQ(box.loop, std::vector<std::string>{"resume"}) << "no hero line, no fade; the end resumes";
}

// The hero's lines fade the player's loop sound, which comes back only when the conversation ends by itself;
// a cancelled conversation posts no event 69 and leaves the sound faded.
TEST_F(DialogueBoxTest, TheHerosLoopSoundComesBackOnlyAtANormalEnd) {
    Line(1, "Moving.", "STR_H1");
    Line(2, "Go.", "STR_H2");
    ASSERT_TRUE(box.Start({1, 2}, Speakers({CDialogueBox::kHeroPrefix, "Kira:"}), 25, 300));
    EXPECT_EQ(box.loop, std::vector<std::string>{"fade"});
    RunLine();
    RunLine();
    EXPECT_FALSE(box.IsEnabled());
    EXPECT_EQ(box.loop, (std::vector<std::string>{"fade", "resume"}));
    EXPECT_EQ(DeliveredEnds(), 1);

    ASSERT_TRUE(box.Start({1, 2}, Speakers({CDialogueBox::kHeroPrefix, "Kira:"}), 25, 300));
    box.Advance(kDialogueFrameMs);
    box.Cancel();
    EXPECT_FALSE(box.IsEnabled());
    box.Advance(kDialogueFrameMs);
    EXPECT_EQ(DeliveredEnds(), 1);
    EXPECT_EQ(box.loop, (std::vector<std::string>{"fade", "resume", "fade"}));
}

// A forced activation while skipping is allowed completes the typing; a second one during the hold ends the
// line. While skipping is not allowed activations change nothing.
TEST_F(DialogueBoxTest, SkippingCompletesTheTypingThenEndsTheLine) {
    Line(1, "A long line that takes a while to type out.", "STR_S1");
    Line(2, "Next.", "STR_S2");
    const auto activate = [this] {
        box.SetActivationForced(true);
        box.Advance(kDialogueFrameMs);
        box.SetActivationForced(false);
    };
    for (const bool allowed : {true, false}) {
        ASSERT_TRUE(box.Start({1, 2}, Speakers({"Kira:", "Kira:"}), 25, 5000));
        box.SetSkippingAllowed(allowed);
        box.Advance(kDialogueFrameMs);
        activate();
        EXPECT_EQ(box.GetShownCharacters() >= CDialogueBox::kShownLimit, allowed) << allowed;
        box.Advance(kDialogueFrameMs);
        activate();
        EXPECT_EQ(box.GetCurrentLine(), allowed ? 1 : 0) << allowed;
        EXPECT_EQ(box.WasSkipped(), allowed) << allowed;
    }
}

// The speaker's name in its colour at the left, the text after it, both ending 25 pixels above the bottom; the
// font's colour and outline are put back as they were, for the other texts drawn in it. A "*reaction*" line is voiced and timed but draws nothing.
TEST_F(DialogueBoxTest, PaintsTheSpeakerAndTheLineAtTheBottom) {
    Line(1, "Hello there", "STR_P1");
    Line(2, "*reaction*", "STR_REACT_1");
    std::vector<CLevel::SDialogName> speakers = Speakers({"Kira:", "Kira:"});
    speakers[0].color = {255, 0, 0};
    ASSERT_TRUE(box.Start({1, 2}, speakers, 25, 300));
    box.Paint(255);
    ASSERT_EQ(font->draws.size(), 2u);
    const int32_t nameWidth = 5 * RecordingFont::kCharWidth;
    const int32_t y = 320 - 25 - RecordingFont::kLineHeight;
    EXPECT_EQ(font->draws[0].text, "Kira:");
    EXPECT_EQ(font->draws[0].x, 40);
    EXPECT_EQ(font->draws[0].y, y);
    EXPECT_EQ(font->draws[0].anchor, 17);
    EXPECT_EQ(font->draws[0].color, 0xFF0000FFu);
    EXPECT_EQ(font->draws[1].text, "Hello there");
    EXPECT_EQ(font->draws[1].x, 40 + nameWidth + 5);
    EXPECT_EQ(font->draws[1].y, y);
    EXPECT_EQ(font->draws[1].color, 0xFFFFFFFFu);
    EXPECT_EQ(font->GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(font->GetOutline(), 7);

    RunLine();
    ASSERT_EQ(box.GetCurrentLine(), 1);
    EXPECT_EQ(sounds.streams.back(), "REACT_1.wav");
    font->draws.clear();
    box.Paint(255);
    EXPECT_TRUE(font->draws.empty());
    RunLine();
    EXPECT_FALSE(box.IsEnabled());
    box.Paint(255);
    EXPECT_TRUE(font->draws.empty()) << "a stopped box draws nothing";
}

// The controller refuses a conversation without lines and changes nothing; a new conversation replaces the
// running one from its first line, with skipping not allowed.
TEST_F(DialogueBoxTest, TheControllerStartsAndReplacesConversations) {
    Line(1, "First.", "STR_C1");
    Line(2, "Second.", "STR_C2");
    Line(3, "Other.", "STR_C3");
    CDialogueController dialogue;
    EXPECT_FALSE(dialogue.Show({}, {}, 500));
    EXPECT_FALSE(dialogue.IsConversationShown());
    EXPECT_FALSE(dialogue.GetBox().IsEnabled());

    ASSERT_TRUE(dialogue.Show({1, 2}, Speakers({"Kira:", "Kira:"}), 500));
    EXPECT_TRUE(dialogue.IsConversationShown());
    dialogue.GetBox().SetSkippingAllowed(true);
    for (int frame = 0; frame < 100 && dialogue.GetBox().GetCurrentLine() == 0; ++frame) {
        dialogue.Update(kDialogueFrameMs);
    }
    ASSERT_EQ(dialogue.GetBox().GetCurrentLine(), 1);
    EXPECT_FALSE(dialogue.Show({}, {}, 500));
    EXPECT_EQ(dialogue.GetBox().GetCurrentLine(), 1);

    ASSERT_TRUE(dialogue.Show({3}, Speakers({"Vance:"}), 500));
    EXPECT_EQ(dialogue.GetBox().GetCurrentLine(), 0);
    EXPECT_EQ(dialogue.GetBox().GetTextIds(), std::vector<int32_t>{3});
    EXPECT_EQ(dialogue.GetBox().GetText(), "Other.");
    dialogue.GetBox().SetActivationForced(true);
    dialogue.Update(kDialogueFrameMs);
    EXPECT_FALSE(dialogue.GetBox().WasSkipped()) << "the controller disallows skipping for a new conversation";
    dialogue.Hide();
    dialogue.Update(kDialogueFrameMs);
    EXPECT_FALSE(dialogue.IsConversationShown());
}

} // namespace
