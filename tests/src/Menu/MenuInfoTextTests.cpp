// The rolling information text: the run of entries with the version and the empty lines between them,
// one more entry after a direct entry, blocks outside the box measured but not drawn, the roll that
// comes round after the whole column and stops under a finger; the wrapped entries kept between frames.
#include "Menu/CMenuInfoText.h"

#include "Game/GameFonts.h"
#include "Render/GameVersion.h"

#include "BoxFont.h"
#include "MenuWidgetTestSupport.h"

#include <memory>
#include <string>

namespace menutest {
namespace {

using tools::SpriteSheet;

// Layout frame 0: a box from (100, 50) to (200, 90).
SpriteSheet InfoSheet() {
    SpriteSheet sheet;
    sheet.images = {"menu.png"};
    sheet.modules = {{0, 0, 1, 1}};
    sheet.AddFrame({{0, 100, 50, 0}, {0, 199, 89, 0}});
    return sheet;
}

// Without a string table every entry is empty: the blocks with an empty line after them are 20 high
// with the box font, the last one 0.
constexpr int32_t kBlockHeight = 20;
constexpr int32_t kEntries = CMenuInfoText::kLastText - CMenuInfoText::kFirstText + 1;

class MenuInfoTextTest : public MenuTextWidgetTest {
protected:
    void SetUp() override {
        MenuTextWidgetTest::SetUp();
        UseSheet(InfoSheet());
    }

    CMenuInfoText* Load() {
        CTemplateMenuTextBox record;
        record.fonts.fonts.push_back({0});
        record.sprites.value1 = kMenuSpriteId;
        record.sprites.value2 = kMenuSpriteId;
        record.topLeftModule = 0;
        record.bottomRightModule = 1;
        record.dragY = true;
        record.speedY = -30.0f;
        record.startY = 40;
        record.id = 9;
        record.parentId = 1;
        return LoadWidget<CMenuInfoText>(record);
    }

};

TEST(MenuInfoTextEntryTest, EntriesGetTheVersionAndTheEmptyLineAndStayInTheirRoom) {
    const std::string version = std::string(kGameVersion) + kGameBuildSuffix;
    const std::string longText(2000, 'a');
    const struct {
        const char* name;
        const char* text;
        int32_t id;
        bool last;
        std::string entry;
    } cases[] = {
        {"version after a blank", "Version", CMenuInfoText::kVersionText, false, "Version " + version + "\n\n"},
        {"no second blank", "Version ", CMenuInfoText::kVersionText, false, "Version " + version + "\n\n"},
        {"empty version text", "", CMenuInfoText::kVersionText, true, " " + version},
        {"other entry", "Hi", CMenuInfoText::kVersionText + 1, false, "Hi\n\n"},
        {"last entry", "Hi", CMenuInfoText::kLastText, true, "Hi"},
        {"no text", nullptr, CMenuInfoText::kFirstText, false, "\n\n"},
        {"too long", longText.c_str(), CMenuInfoText::kFirstText, false,
         std::string(CMenuInfoText::kEntryCapacity - 1, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CMenuInfoText::EntryText(c.text, c.id, c.last), c.entry);
    }
}

TEST_F(MenuInfoTextTest, ADirectEntryAddsOneEntryAndTheEmptyLineBeforeIt) {
    CMenuInfoText* info = Load();
    ASSERT_NE(info, nullptr);
    info->Draw();
    EXPECT_EQ(info->GetContentHeight(), (kEntries - 1) * kBlockHeight);
    EXPECT_EQ(font->wrapWidths.size(), static_cast<size_t>(kEntries));
    EXPECT_TRUE(font->drawn.empty()) << "the column starts below the box: measured, not drawn";

    manager->SetDirectEntry(true);
    font->wrapWidths.clear();
    info->Draw();
    EXPECT_EQ(info->GetContentHeight(), kEntries * kBlockHeight);
    EXPECT_EQ(font->wrapWidths.size(), static_cast<size_t>(kEntries + 1));
    EXPECT_EQ(font->wrapWidths.front(), 100) << "wrapped to the whole box width";
    manager->PrevScreen();
    EXPECT_FALSE(manager->IsDirectEntry());
}

TEST_F(MenuInfoTextTest, TheWrappedEntriesAreKeptUntilTheRunOfEntriesChanges) {
    CMenuInfoText* info = Load();
    ASSERT_NE(info, nullptr);
    info->Update(2000);
    info->Draw();
    const size_t drawnOnce = font->drawn.size();
    info->Draw();
    EXPECT_EQ(font->wrapWidths.size(), static_cast<size_t>(kEntries)) << "the second frame wraps nothing";
    EXPECT_EQ(font->drawn.size(), 2 * drawnOnce) << "and draws the same blocks";
    EXPECT_EQ(info->GetContentHeight(), (kEntries - 1) * kBlockHeight);

    manager->SetDirectEntry(true);
    info->Draw();
    EXPECT_EQ(font->wrapWidths.size(), static_cast<size_t>(2 * kEntries + 1)) << "one entry more: wrapped again";
    EXPECT_EQ(info->GetContentHeight(), kEntries * kBlockHeight);
}

TEST_F(MenuInfoTextTest, OnlyBlocksOverlappingTheBoxAreDrawn) {
    CMenuInfoText* info = Load();
    ASSERT_NE(info, nullptr);
    info->Update(2000); // 40 - 60: the column's top stands 20 pixels into the box
    info->Draw();
    ASSERT_EQ(font->drawn.size(), 2u);
    EXPECT_EQ(font->drawn[0].y, 70);
    EXPECT_EQ(font->drawn[1].y, 90) << "a block touching the box's bottom is drawn";
    ASSERT_EQ(font->clipsWhileDrawing.size(), 2u);
    EXPECT_EQ(font->clipsWhileDrawing[0].top, 50);
    EXPECT_EQ(font->clipsWhileDrawing[0].bottom, 90);
    EXPECT_EQ(SpriteClipRect.right, 480) << "the clip is restored";
}

TEST_F(MenuInfoTextTest, TheRollComesRoundAfterTheColumnAndStopsUnderAFinger) {
    CMenuInfoText* info = Load();
    ASSERT_NE(info, nullptr);
    info->Update(2000);
    info->Draw();
    const int32_t height = info->GetContentHeight();
    // From -20, 1590 pixels up passes the top at -(40 + height) and comes round by 80 + height.
    info->Update(53000);
    EXPECT_FLOAT_EQ(info->GetScrollY(), -20.0f - 1590.0f + 80.0f + static_cast<float>(height));

    const float before = info->GetScrollY();
    info->OnTouchBegan(150.0f, 60.0f);
    info->OnTouchMoved(157.0f, 67.0f);
    info->Update(1000);
    EXPECT_FLOAT_EQ(info->GetScrollY(), before + 7.0f) << "held: moved by the finger only";
    EXPECT_FLOAT_EQ(info->GetScrollX(), 0.0f);
    info->OnTouchEnded(157.0f, 67.0f);
    info->Update(1000);
    EXPECT_FLOAT_EQ(info->GetScrollY(), before + 7.0f - 30.0f);
}

} // namespace
} // namespace menutest
