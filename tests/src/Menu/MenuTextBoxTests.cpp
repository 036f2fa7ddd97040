// The text box: its drift comes round once the text has left the box, drags move it along the allowed
// axes only and stop the drift, text commands choose the table text or a bounded run-time text, each box
// wraps and measures its own text, and the gradient colours are the record's other way round.
#include "Menu/CMenuTextBox.h"

#include "Game/GameFonts.h"
#include "HUD/CFont.h"
#include "HUD/SpriteClipRect.h"

#include "BoxFont.h"
#include "MenuWidgetTestSupport.h"
#include "tests/support/EngineLogCapture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace menutest {
namespace {

using tools::SpriteSheet;

// Layout frame 0: a box from (100, 50) to (200, 90); frame 1: a box from (0, 0) to (300, 20).
SpriteSheet BoxSheet() {
    SpriteSheet sheet;
    sheet.images = {"menu.png"};
    sheet.modules = {{0, 0, 1, 1}};
    sheet.AddFrame({{0, 100, 50, 0}, {0, 199, 89, 0}});
    sheet.AddFrame({{0, 0, 0, 0}, {0, 299, 19, 0}});
    return sheet;
}

class MenuTextBoxTest : public MenuTextWidgetTest {
protected:
    void SetUp() override {
        MenuTextWidgetTest::SetUp();
        UseSheet(BoxSheet());
    }

    static CTemplateMenuTextBox Record(int32_t id, int32_t layoutFrame) {
        CTemplateMenuTextBox record;
        record.fonts.fonts.push_back({0});
        record.sprites.value1 = kMenuSpriteId;
        record.sprites.value2 = kMenuSpriteId;
        record.layoutFrame = layoutFrame;
        record.topLeftModule = 0;
        record.bottomRightModule = 1;
        record.maxTextLength = 16;
        record.id = id;
        record.parentId = 1;
        return record;
    }

};

TEST_F(MenuTextBoxTest, RisingTextLeavesAtTheTopAndComesBackBelow) {
    CTemplateMenuTextBox record = Record(7, 0);
    record.speedY = -30.0f;
    record.startY = 40; // the box's height: the text starts just below the box
    CMenuTextBox* box = LoadWidget<CMenuTextBox>(record);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetBoxWidth(), 100);
    EXPECT_EQ(box->GetBoxHeight(), 40);
    box->OnCommand("SetText one line", 0);
    box->Draw();
    ASSERT_EQ(font->drawn.size(), 1u);
    EXPECT_EQ(font->drawn[0].y, 50 + 40);
    // The text is 10 high: it leaves once above -10 and comes round from the start with the overshoot.
    const float expected[] = {10.0f, -20.0f + 50.0f, 0.0f, -30.0f + 50.0f};
    for (float offset : expected) {
        box->Update(1000);
        EXPECT_FLOAT_EQ(box->GetScrollY(), offset);
    }
    box->Update(250);
    box->OnCommand("ResetScroll", 0);
    EXPECT_FLOAT_EQ(box->GetScrollY(), 40.0f);
}

TEST_F(MenuTextBoxTest, ADragMovesOnlyAllowedAxesAndHoldsTheDrift) {
    CTemplateMenuTextBox record = Record(7, 0);
    record.dragY = true;
    record.speedX = 100.0f;
    record.startX = 50;
    CMenuTextBox* box = LoadWidget<CMenuTextBox>(record);
    ASSERT_NE(box, nullptr);
    box->OnTouchBegan(10.0f, 10.0f); // outside the box
    box->OnTouchMoved(30.0f, 30.0f);
    EXPECT_FLOAT_EQ(box->GetScrollY(), 0.0f);

    box->OnTouchBegan(200.0f, 90.0f); // the box's corner counts
    box->OnTouchMoved(205.0f, 97.0f);
    box->Update(500);
    EXPECT_FLOAT_EQ(box->GetScrollX(), 50.0f) << "no drag along x and no drift while held";
    EXPECT_FLOAT_EQ(box->GetScrollY(), 7.0f);
    box->OnTouchEnded(205.0f, 100.0f);
    EXPECT_FLOAT_EQ(box->GetScrollY(), 10.0f);
    box->Update(100);
    EXPECT_FLOAT_EQ(box->GetScrollX(), 10.0f) << "past the start it comes round from -width (no text: 0)";
}

TEST_F(MenuTextBoxTest, CommandsChooseTheTextAndARunTimeTextStaysInItsBuffer) {
    CTemplateMenuTextBox record = Record(7, 0);
    CMenuTextBox* box = LoadWidget<CMenuTextBox>(record);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetStringId(), -1) << "no table key";
    EXPECT_EQ(box->GetShownText(), nullptr);
    box->OnCommand("SetText hello", 0);
    ASSERT_TRUE(box->IsShowingRunTimeText());
    EXPECT_STREQ(box->GetShownText(), "hello");
    box->OnCommand("SetStringId 3", 0);
    EXPECT_FALSE(box->IsShowingRunTimeText());
    EXPECT_EQ(box->GetStringId(), 3);
    box->OnCommand("SetText a text much longer than sixteen", 0);
    EXPECT_STREQ(box->GetShownText(), "a text much long") << "cut to the buffer";

    CTemplateMenuTextBox unbuffered = Record(8, 0);
    unbuffered.maxTextLength = 0;
    CMenuTextBox* plain = LoadWidget<CMenuTextBox>(unbuffered);
    ASSERT_NE(plain, nullptr);
    plain->OnCommand("SetText hello", 0);
    EXPECT_FALSE(plain->IsShowingRunTimeText()) << "no buffer, nothing to set";
    plain->Draw();
    EXPECT_TRUE(font->drawn.empty());
}

// A damaged record's length asks for no gigabyte: the box has no buffer, told once, and loads on.
TEST_F(MenuTextBoxTest, ARunTimeTextLongerThanAnyTextGetsNoBuffer) {
    tests::EngineLogCapture log;
    for (const int32_t length : {CMenuTextBox::kMaxRunTimeTextLength + 1, 1382378607}) {
        CTemplateMenuTextBox record = Record(9, 0);
        record.maxTextLength = length;
        CMenuTextBox* box = LoadWidget<CMenuTextBox>(record);
        ASSERT_NE(box, nullptr) << length;
        box->OnCommand("SetText hello", 0);
        EXPECT_FALSE(box->IsShowingRunTimeText()) << length;
        EXPECT_EQ(log.Count("menus: text box 9 asks room for a text of " + std::to_string(length) + " bytes"), 1);
    }
    CTemplateMenuTextBox largest = Record(10, 0);
    largest.maxTextLength = CMenuTextBox::kMaxRunTimeTextLength;
    CMenuTextBox* box = LoadWidget<CMenuTextBox>(largest);
    ASSERT_NE(box, nullptr);
    box->OnCommand("SetText hello", 0);
    EXPECT_STREQ(box->GetShownText(), "hello") << "the longest allowed still has its buffer";
}

// Each box wraps to its own width and comes round by its own text's height, whichever box drew last.
TEST_F(MenuTextBoxTest, EachBoxWrapsAndMeasuresItsOwnText) {
    CTemplateMenuTextBox narrowRecord = Record(7, 0);
    narrowRecord.speedY = -30.0f;
    narrowRecord.maxTextLength = 32;
    CTemplateMenuTextBox wideRecord = Record(8, 1);
    wideRecord.maxTextLength = 32;
    CMenusWriter writer;
    writer.AddScreen(1);
    writer.AddWidget(CMenuTextBox::kKind, narrowRecord);
    writer.AddWidget(CMenuTextBox::kKind, wideRecord);
    LoadMenus(writer);
    auto* narrow = ResolvedWidget<CMenuTextBox>(7);
    auto* wide = ResolvedWidget<CMenuTextBox>(8);
    ASSERT_NE(narrow, nullptr);
    ASSERT_NE(wide, nullptr);
    for (CMenuTextBox* box : {narrow, wide}) {
        box->OnCommand("SetText aaaaa bbbbb ccccc", 0);
        box->Draw();
    }
    EXPECT_EQ(font->wrapWidths, (std::vector<int>{90, 290}));
    EXPECT_EQ(narrow->GetWrappedText(), "aaaaa\nbbbbb\nccccc");
    EXPECT_EQ(wide->GetWrappedText(), "aaaaa bbbbb ccccc");
    narrow->Update(1000);
    EXPECT_FLOAT_EQ(narrow->GetScrollY(), -30.0f) << "30 high: still inside";
}

TEST_F(MenuTextBoxTest, TheGradientTakesColourTwoAsTheFontColourAndTheClipComesBack) {
    CTemplateMenuTextBox record = Record(7, 0);
    record.colour.color1 = {1, 2, 3, 4};
    record.colour.flag = true;
    record.colour.color2 = {5, 6, 7, 8};
    CMenuTextBox* box = LoadWidget<CMenuTextBox>(record);
    ASSERT_NE(box, nullptr);
    box->OnCommand("SetText hi", 0);
    const SClipRect before = SpriteClipRect;
    box->Draw();
    ASSERT_EQ(font->drawn.size(), 1u);
    EXPECT_EQ(font->drawn[0].colour, 0x08070605u);
    EXPECT_EQ(font->drawn[0].gradientColour, 0x04030201u);
    EXPECT_EQ(font->drawn[0].gradient, 1);
    const SClipRect clip = font->clipsWhileDrawing[0];
    EXPECT_EQ((std::vector<int32_t>{clip.left, clip.top, clip.right, clip.bottom}),
              (std::vector<int32_t>{100, 50, 200, 90}));
    EXPECT_EQ(font->colour, 0x11111111u);
    EXPECT_EQ(font->gradientColour, 0x22222222u);
    EXPECT_EQ(font->gradient, 0);
    EXPECT_EQ(SpriteClipRect.right, before.right);
}

} // namespace
} // namespace menutest
