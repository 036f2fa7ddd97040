// The message log: which texts of the level's message history it shows, with whose name and colour, how it
// lays them out and scrolls to the last message, and that it draws nothing once the level is gone.
#include "Menu/CMessageLogList.h"

#include "Events/GlobalEventManager.h"
#include "HUD/CSlider.h"
#include "Level/CLevel.h"

#include "BoxFont.h"
#include "tests/src/HUD/HudTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using menutest::BoxFont;

class MessageLogListTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (size_t id = 0; id < texts.size(); ++id) {
            host.texts[{ILevelHost::kLevelTextTable, static_cast<int32_t>(id)}] = texts[id];
            host.texts[{ILevelHost::kMainTextTable, static_cast<int32_t>(id)}] = "main table";
        }
        level = std::make_unique<CLevel>();
    }
    // A record of the history: one speaker per text id, each of its own colour.
    void AddRecord(std::vector<int32_t> ids, std::vector<std::string> names) {
        CLevel::SDialogEntry record;
        record.textIds = std::move(ids);
        for (size_t i = 0; i < names.size(); ++i) {
            CLevel::SSpeakerColor colour;
            colour.red = static_cast<int32_t>(0x10 * (i + 1));
            colour.green = 0x20;
            colour.blue = 0x30;
            record.speakers.push_back({names[i], colour});
        }
        level->GetDialogHistory().push_back(record);
    }

    // 0 empty, 1 and 2 voice-only lines, 3 to 5 words, 6 one word longer than the wrap buffer.
    std::vector<std::string> texts = {"",   "*reaction*", "*ReAcTiOn*", "Move up", "Hold the gate",
                                      "Go", std::string(2000, 'x')};
    GlobalEventManager events;
    LevelTextHost host;
    std::unique_ptr<CLevel> level;
    BoxFont font;
    RecordingSprite sheet{{{10, 20}, {10, 20}}};
};

TEST_F(MessageLogListTest, VoiceOnlyLinesBeforeTheFirstWordsAreDroppedAndEmptyRecordsVanish) {
    AddRecord({1, 0, 3, 2}, {"Ann:", "Bo:", "Cy:", "Di:"}); // kept from "Move up" on, the reaction after it too
    AddRecord({2, 0, 1}, {"Ed:", "Flo:", "Gus:"});          // says nothing in writing
    AddRecord({5}, {"Hal:"});
    const CMessageLogList log(&sheet, 1.0f, &font, CTouchZone::Rect{0, 0, 400, 200});
    const auto& messages = log.GetMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].lines, (std::vector<std::string>{"Move up", "*ReAcTiOn*"}));
    EXPECT_EQ(messages[0].speaker, "Di:") << "the name of the record's last text";
    EXPECT_EQ(messages[0].colour, 0xFF302010u) << "the colour of its first speaker";
    EXPECT_EQ(messages[0].lineColour, 0xFFFFFFFFu);
    EXPECT_EQ(messages[1].lines, (std::vector<std::string>{"Go"}));
    EXPECT_EQ(host.table, ILevelHost::kMainTextTable) << "the level's texts were read, then the main table is back";
    // Wrapped to the view less two margins, the name, the gap and one more margin: 400 - 40 - 40 - 10 - 20.
    EXPECT_EQ(font.wrapWidths.back(), 290);
}

TEST_F(MessageLogListTest, ALongTextIsCutToTheWrapBuffer) {
    AddRecord({6}, {"Ann:"});
    const CMessageLogList log(&sheet, 1.0f, &font, CTouchZone::Rect{0, 0, 400, 200});
    ASSERT_EQ(log.GetMessages().size(), 1u);
    EXPECT_EQ(log.GetMessages()[0].lines[0].size(), CMessageLogList::kWrapCapacity - 1);
}

TEST_F(MessageLogListTest, TheFirstDrawScrollsToTheEndAndLaterDrawsFollowTheBar) {
    for (int i = 0; i < 6; ++i) {
        AddRecord({4}, {"Ann:"});
    }
    CSlider bar(&sheet, 1.0f, 0, 1, CTouchZone::Rect{400, 0, 420, 100});
    CMessageLogList log(&sheet, 2.0f, &font, CTouchZone::Rect{0, 0, 400, 100});
    log.SetScrollBar(&bar);
    EXPECT_FALSE(bar.IsEnabled()) << "nothing measured yet";
    font.colour = 0x12345678u;
    log.Paint(255);
    // Six messages of one 10-pixel line, each with a line gap and a message gap of 8: y ends at 6 x 26 = 156;
    // the content adds two margins of 40: 236 tall in a view of 100.
    EXPECT_TRUE(bar.IsEnabled());
    EXPECT_EQ(bar.GetMaximum(), 136);
    EXPECT_EQ(bar.GetSliderValue(), 136);
    ASSERT_EQ(font.drawn.size(), 12u);
    EXPECT_EQ(font.drawn[0].text, "Ann:");
    EXPECT_EQ(font.drawn[0].x, 40);
    EXPECT_EQ(font.drawn[0].y, 40) << "the first draw is not yet scrolled";
    EXPECT_EQ(font.drawn[0].gradient, 1);
    EXPECT_EQ(font.drawn[0].gradientColour, 0xFFFFFFFFu);
    EXPECT_EQ(font.drawn[1].x, 40 + 40 + 20) << "after the name and the speaker gap";
    EXPECT_EQ(font.drawn[1].gradient, 0);
    EXPECT_EQ(font.drawn[1].colour, 0xFFFFFFFFu);
    EXPECT_EQ(font.drawn[2].y, 66);
    EXPECT_EQ(font.colour, 0x12345678u) << "the font's colours come back";
    EXPECT_EQ(font.gradient, 0);

    font.drawn.clear();
    bar.SetValue(20);
    log.Paint(255);
    ASSERT_FALSE(font.drawn.empty());
    EXPECT_EQ(font.drawn[0].y, 20) << "later draws take the bar's value";
    EXPECT_EQ(bar.GetSliderValue(), 20);

    font.drawn.clear();
    level.reset();
    log.Paint(255);
    EXPECT_TRUE(font.drawn.empty()) << "without a level the log draws nothing";
}

} // namespace
