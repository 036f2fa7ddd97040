// The news ticker: the pause before a message, its entry at the band's right end, the next message once
// it and its gap have left, the shared clock that stands while disabled, the fixed text of "SetText "
// and the band moved by the alignments.
#include "Menu/CMenuMultiTextScrollable.h"

#include "Game/GameFonts.h"
#include "Multiplayer/GameMpManager.h"

#include "BoxFont.h"
#include "MenuWidgetTestSupport.h"

#include <memory>
#include <string>

namespace menutest {
namespace {

using tools::SpriteSheet;

// Layout frame 0, frame-module 0: the band from (100, 50) to (200, 70).
SpriteSheet TickerSheet() {
    SpriteSheet sheet;
    sheet.images = {"menu.png"};
    sheet.modules = {{0, 0, 100, 20}};
    // Module 0 is placed at (100, 50); its size of 100 x 20 puts the right end at 200 and the
    // bottom at 70, the numbers the tests below work from.
    sheet.AddFrame({{0, 100, 50, 0}});
    return sheet;
}

class MenuTickerTest : public MenuTextWidgetTest {
protected:
    void SetUp() override {
        MenuTextWidgetTest::SetUp();
        UseSheet(TickerSheet());
        // The clock is static and outlives a ticker, so it is reset before and after each test;
        // otherwise one test's pause or scroll could carry over into the next.
        CMenuMultiTextScrollable::ResetShared();
        mp.SetInfoMessages({"one"});
    }
    void TearDown() override {
        CMenuMultiTextScrollable::ResetShared();
        MenuTextWidgetTest::TearDown();
    }

    // A record that loads as it stands; tests change single fields of their copy. Its parent is
    // screen 1, which LoadWidget adds, and LoadWidget finds the widget again by its id.
    static CTemplateMenuMultiTextScrollable Record() {
        CTemplateMenuMultiTextScrollable record;
        record.fonts.fonts.push_back({0});
        record.sprites.value1 = kMenuSpriteId;
        // The tests expect the messages of the multiplayer manager, "one" by default, and not this
        // text.
        record.options.texts.push_back({"unused"});
        // In pixels per millisecond, negative for leftwards: 500 ms move a message by 50 pixels.
        record.speed = -0.1f;
        record.enabled = true;
        record.bufferLength = 8;
        record.id = 30;
        record.parentId = 1;
        return record;
    }

    // The tickers are not handed this object, yet they show the messages set on it, so it has to
    // live as long as they do.
    GameMpManager mp;
};

TEST_F(MenuTickerTest, AMessageEntersAfterThePauseAndTheNextFollowsOnceItHasLeft) {
    CMenuMultiTextScrollable* ticker = LoadWidget<CMenuMultiTextScrollable>(Record());
    ASSERT_NE(ticker, nullptr);
    ticker->Update(1999);
    ticker->Draw();
    EXPECT_TRUE(font->drawn.empty()) << "nothing during the first 2000 ms";
    // This completes the 2000 ms. The message is drawn with no distance covered yet, so its left
    // edge is exactly at 200.
    ticker->Update(1);
    ticker->Draw();
    ASSERT_EQ(font->drawn.size(), 1u);
    EXPECT_EQ(font->drawn[0].text, "one");
    EXPECT_EQ(font->drawn[0].x, 200) << "at the band's right end";
    EXPECT_EQ(font->drawn[0].y, 50);
    // Drawing is clipped to the band, so a message comes into view and leaves bit by bit.
    EXPECT_EQ(font->clipsWhileDrawing[0].left, 100);
    EXPECT_EQ(font->clipsWhileDrawing[0].right, 200);
    // "one" and six blanks are 90 wide: gone once 200 - 0.1 t + 90 <= 100, at t = 1900.
    ticker->Update(1899);
    ticker->Draw();
    EXPECT_EQ(ticker->GetState(), CMenuMultiTextScrollable::kScrolling);
    // At t = 1900 the text starts at 200 - 190 = 10 and its 90 pixels end at 100, the band's left
    // edge. Touching the edge already counts as gone: the ticker pauses again and the clock
    // restarts from 0.
    ticker->Update(1);
    ticker->Draw();
    EXPECT_EQ(ticker->GetState(), CMenuMultiTextScrollable::kPausing);
    EXPECT_EQ(CMenuMultiTextScrollable::GetSharedClock(), 0);
}

TEST_F(MenuTickerTest, ADisabledTickerKeepsItsPlaceButIsDrawn) {
    CMenuMultiTextScrollable* ticker = LoadWidget<CMenuMultiTextScrollable>(Record());
    ASSERT_NE(ticker, nullptr);
    ticker->Update(2000);
    ticker->Update(500);
    ticker->SetEnabled(false);
    // These 500 ms must not count: the text stays at 200 - 0.1 x 500 = 150, where a running clock
    // would have taken it to 100.
    ticker->Update(500);
    ticker->Draw();
    ASSERT_EQ(font->drawn.size(), 1u);
    EXPECT_EQ(font->drawn[0].x, 150);
}

TEST_F(MenuTickerTest, SetTextReplacesTheMessagesWithinItsRoom) {
    // The buffer length limits the characters taken: 8 cuts "breaking news" to "breaking", and 0
    // leaves the messages as they were. The verb needs its trailing space, so "SetTextnews" is not
    // recognised.
    const struct {
        const char* name;
        int32_t bufferLength;
        const char* command;
        const char* shown;
    } cases[] = {
        {"short text", 8, "SetText news", "news"},
        {"cut to the room", 8, "SetText breaking news", "breaking"},
        {"no room: ignored", 0, "SetText news", "one"},
        {"other verb", 8, "SetTextnews", "one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTemplateMenuMultiTextScrollable record = Record();
        record.bufferLength = c.bufferLength;
        CMenuMultiTextScrollable* ticker = LoadWidget<CMenuMultiTextScrollable>(record);
        ASSERT_NE(ticker, nullptr);
        ticker->OnCommand(c.command, 0);
        font->drawn.clear();
        // The clock is shared between the rows' tickers; setting it back makes the 2000 ms below
        // cover exactly one pause.
        CMenuMultiTextScrollable::ResetShared();
        ticker->Update(2000);
        ticker->Draw();
        ASSERT_EQ(font->drawn.size(), 1u);
        EXPECT_EQ(font->drawn[0].text, c.shown);
    }
}

TEST_F(MenuTickerTest, AlignmentsMoveTheBand) {
    // The expected x is the band's right end, where a message enters. Alignment 1 moves the band
    // by half its size and 2 by all of it: 200 + 50 = 250 and 200 + 100 = 300 across, 50 + 10 = 60
    // and 50 + 20 = 70 down.
    const struct {
        int32_t hAlign;
        int32_t vAlign;
        int x;
        int y;
    } cases[] = {{0, 0, 200, 50}, {1, 0, 250, 50}, {2, 2, 300, 70}, {0, 1, 200, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hAlign << "," << c.vAlign);
        CTemplateMenuMultiTextScrollable record = Record();
        record.hAlign = c.hAlign;
        record.vAlign = c.vAlign;
        CMenuMultiTextScrollable* ticker = LoadWidget<CMenuMultiTextScrollable>(record);
        ASSERT_NE(ticker, nullptr);
        // Draws of the row before would otherwise be counted in the size check below.
        font->drawn.clear();
        ticker->Update(2000);
        ticker->Draw();
        ASSERT_EQ(font->drawn.size(), 1u);
        EXPECT_EQ(font->drawn[0].x, c.x);
        EXPECT_EQ(font->drawn[0].y, c.y);
    }
}

TEST_F(MenuTickerTest, WithoutMessagesNothingIsDrawnAndTheClockRuns) {
    mp.SetInfoMessages({});
    CMenuMultiTextScrollable* ticker = LoadWidget<CMenuMultiTextScrollable>(Record());
    ASSERT_NE(ticker, nullptr);
    ticker->Update(2000);
    ticker->Update(300);
    ticker->Draw();
    EXPECT_TRUE(font->drawn.empty());
    // The first update is used up by the pause, so only the 300 ms after it are on the clock.
    EXPECT_EQ(CMenuMultiTextScrollable::GetSharedClock(), 300);
}

} // namespace
} // namespace menutest
