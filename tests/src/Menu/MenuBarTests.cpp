// The progress bar's jumps, animated moves and extra progress, and the slide bar's button between its
// two points.
#include "Menu/CMenuProgressBar.h"
#include "Menu/CMenuSlideBar.h"

#include "Device/ScreenSize.h"
#include "HUD/SpriteClipRect.h"

#include "MenuWidgetTestSupport.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace menutest {
namespace {

using tools::SpriteSheet;

// Layout frame 0 places the bar at (100, 50) and marks the slide bar's ends at (10, 20) and (110, 70);
// frame 1 is the fill, 200 wide.
SpriteSheet BarSheet() {
    // The three entries of frame 0 are addressed by their index: 0 is the bar's place, 1 and 2 are
    // the slide bar's ends.
    SpriteSheet sheet;
    sheet.images = {"menu.png"};
    sheet.modules = {{0, 0, 1, 1}, {0, 0, 200, 10}};
    sheet.AddFrame({{0, 100, 50, 0}, {0, 10, 20, 0}, {0, 110, 70, 0}});
    sheet.AddFrame({{1, 0, 0, 0}});
    return sheet;
}

class MenuBarTest : public MenuWidgetTest {
protected:
    void SetUp() override {
        MenuWidgetTest::SetUp();
        UseSheet(BarSheet());
    }

    // At 0.001 a millisecond an animated bar takes 1000 ms from empty to full. The callers check
    // the result for null before using it.
    CMenuProgressBar* LoadBar(bool animated) {
        CTemplateMenuProgressBar record;
        record.layoutSpriteId = kMenuSpriteId;
        record.animSpriteId = kMenuSpriteId;
        record.fillFrame = 1;
        record.endFrame = 1;
        record.animated = animated;
        record.speed = 0.001f;
        record.id = 7;
        record.parentId = 1;
        return LoadWidget<CMenuProgressBar>(record);
    }
};

TEST_F(MenuBarTest, AJumpingBarIsClampedAndShowsItsFractionOfTheFill) {
    CMenuProgressBar* bar = LoadBar(false);
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->GetProgress(), 0.0f) << "a new bar shows nothing";
    // Before the first SetProgress the visible width is the whole screen's rather than 0, so it
    // says nothing about the progress yet.
    EXPECT_EQ(bar->GetVisibleWidth(), ScreenWidth);
    const struct {
        const char* command;
        float progress;
        int32_t width;
    } cases[] = {{"SetProgress 0.25", 0.25f, 50}, {"SetProgress 1.5", 1.0f, 200}, {"SetProgress -1", 0.0f, 0}};
    // The width is the clamped progress times the fill's 200 pixels: 0.25 gives 50, 1.5 counts as
    // 1 and gives 200, -1 counts as 0.
    for (const auto& c : cases) {
        bar->OnCommand(c.command, 0);
        EXPECT_FLOAT_EQ(bar->GetProgress(), c.progress) << c.command;
        EXPECT_EQ(bar->GetVisibleWidth(), c.width) << c.command;
    }
    bar->OnCommand("SetProgress 0.5", 0);
    bar->OnCommand("ClearProgressBar", 0);
    EXPECT_FLOAT_EQ(bar->GetProgress(), 0.0f);
    EXPECT_EQ(bar->GetVisibleWidth(), 100) << "clearing keeps the width";
}

TEST_F(MenuBarTest, AnAnimatedBarMovesAtItsSpeedThenGrowsItsExtraPartAtOneASecond) {
    CMenuProgressBar* bar = LoadBar(true);
    ASSERT_NE(bar, nullptr);
    // On an animated bar this sets the target, and Update does the moving: 250 ms * 0.001 = 0.25.
    bar->SetProgress(0.5f);
    bar->Update(250);
    EXPECT_FLOAT_EQ(bar->GetProgress(), 0.25f);
    bar->Update(250);
    EXPECT_FLOAT_EQ(bar->GetProgress(), 0.5f) << "0 to 0.5 at 0.001 a ms takes 500 ms";

    bar->SetProgress(0.0f);
    // These 1000 ms are twice what the way back from 0.5 needs, so the bar must also stop at 0 and
    // not run below it.
    for (int frame = 0; frame < 20; ++frame) {
        bar->Update(50);
    }
    ASSERT_FLOAT_EQ(bar->GetProgress(), 0.0f);
    // Half the former speed, so the base takes 0.3 / 0.0005 = 600 ms. It also differs from the
    // extra part's rate: 100 ms add 0.1 there, where the bar's speed would add 0.05.
    bar->SetSpeed(0.0005f);
    bar->OnCommand("SetExtraProgress 0.3 0.2", 0);
    EXPECT_FLOAT_EQ(bar->GetTarget(), 0.3f);
    // The extra target is the end of the extra part, 0.3 + 0.2, not its length.
    EXPECT_FLOAT_EQ(bar->GetExtraTarget(), 0.5f);
    bar->Update(600);
    EXPECT_FLOAT_EQ(bar->GetProgress(), 0.3f) << "the base at the bar's speed";
    bar->Update(100);
    EXPECT_FLOAT_EQ(bar->GetProgress(), 0.4f) << "the extra part at 1.0 a second";
    bar->Update(100);
    EXPECT_FLOAT_EQ(bar->GetProgress(), 0.5f);
    // The progress now lies above the base target of 0.3, so a command that started afresh would
    // pull it back.
    bar->OnCommand("SetExtraProgress 0.3 0.2", 0);
    bar->Update(100);
    EXPECT_FLOAT_EQ(bar->GetProgress(), 0.5f) << "the same command again changes nothing";
    EXPECT_FLOAT_EQ(bar->GetTarget(), 0.3f);
}

TEST_F(MenuBarTest, ExtraProgressWithoutABlankIsIgnored) {
    CMenuProgressBar* bar = LoadBar(true);
    ASSERT_NE(bar, nullptr);
    // Both numbers are needed with a blank between them. With one missing, or a comma instead,
    // even the base target stays at 0.
    for (const char* command : {"SetExtraProgress", "SetExtraProgress 0.3", "SetExtraProgress 0.3,0.2"}) {
        bar->OnCommand(command, 0);
        EXPECT_FLOAT_EQ(bar->GetTarget(), 0.0f) << command;
        EXPECT_FLOAT_EQ(bar->GetExtraTarget(), 0.0f) << command;
    }
    bar->OnCommand("SetExtraProgress 0.3 0.2", 0);
    EXPECT_FLOAT_EQ(bar->GetExtraTarget(), 0.5f);
}

TEST_F(MenuBarTest, TheSlideBarsButtonLiesBetweenItsEnds) {
    CTemplateMenuSlideBar record;
    record.layoutSpriteId = kMenuSpriteId;
    record.animSpriteId = kMenuSpriteId;
    // Indices into layout frame 0, whose entries 1 and 2 lie at (10, 20) and (110, 70).
    record.startModule = 1;
    record.endModule = 2;
    record.id = 8;
    record.parentId = 1;
    CMenuSlideBar* bar = LoadWidget<CMenuSlideBar>(record);
    ASSERT_NE(bar, nullptr);
    const struct {
        const char* command;
        int32_t x;
        int32_t y;
    } cases[] = {{"SetButtonPosition 0.5", 60, 45}, {"SetButtonPosition 1.2", 110, 70}, {"SetButtonPosition -3", 10, 20}};
    // The button moves along the straight line between the ends: 0.5 gives x = 10 + 0.5 * 100 = 60
    // and y = 20 + 0.5 * 50 = 45. Values outside 0 to 1 stop at the nearer end.
    for (const auto& c : cases) {
        bar->OnCommand(c.command, 0);
        EXPECT_EQ(bar->GetButtonX(), c.x) << c.command;
        EXPECT_EQ(bar->GetButtonY(), c.y) << c.command;
    }
}

// Frames of the drawing sheet: the fill 200 wide, a cap 10 wide, an end 6 wide and the extra frames.
SpriteSheet DrawnBarSheet() {
    SpriteSheet sheet;
    sheet.images = {"menu.png"};
    sheet.modules = {{0, 0, 1, 1}, {0, 0, 200, 10}, {0, 0, 10, 10}, {0, 0, 6, 10}, {0, 0, 8, 10}, {0, 0, 4, 10}};
    sheet.AddFrame({{0, 100, 50, 0}});
    sheet.AddFrame({{1, 0, 0, 0}});
    sheet.AddFrame({{2, 0, 0, 0}});
    sheet.AddFrame({{3, 0, 0, 0}});
    // The bar finds its extra frames by fixed numbers, so the gaps are filled with the 1 x 1
    // module. The loop stops once the divider's frame exists, so the other extra frames must have
    // lower numbers to get their own modules.
    while (sheet.frames.size() <= CMenuProgressBar::kDividerFrame) {
        const size_t frame = sheet.frames.size();
        const uint16_t module = frame == CMenuProgressBar::kExtraCapFrame    ? 4
                                : frame == CMenuProgressBar::kExtraFillFrame ? 1
                                : frame == CMenuProgressBar::kExtraEndFrame  ? 3
                                : frame == CMenuProgressBar::kDividerFrame   ? 5
                                                                             : 0;
        sheet.AddFrame({{module, 0, 0, 0}});
    }
    return sheet;
}

// Where each paint landed, left and right after clipping.
std::vector<std::pair<int, int>> PaintedSpans(const std::vector<tests::Recording2DDriver::SDraw>& draws) {
    std::vector<std::pair<int, int>> spans;
    for (const auto& draw : draws) {
        int left = static_cast<int>(draw.destination.UpperLeftCorner.X);
        int right = static_cast<int>(draw.destination.LowerRightCorner.X);
        // A draw without a clip keeps its full width. One wholly outside its clip is still listed,
        // with left beyond right.
        if (draw.clip) {
            left = std::max(left, draw.clip->UpperLeftCorner.X);
            right = std::min(right, draw.clip->LowerRightCorner.X);
        }
        spans.emplace_back(left, right);
    }
    return spans;
}

TEST_F(MenuBarTest, TheBarPaintsItsFillUpToTheProgressAndTheExtraPartAfterTheDivider) {
    // Replaces the fixture's sheet before the bar is loaded, since the drawing needs frames that
    // BarSheet lacks.
    UseSheet(DrawnBarSheet());
    RecordDraws();
    const SClipRect savedClip = SpriteClipRect;
    SetClipRect(0, 0, 480, 320);
    CTemplateMenuProgressBar record;
    record.layoutSpriteId = kMenuSpriteId;
    record.animSpriteId = kMenuSpriteId;
    record.fillFrame = 1;
    record.capFrame = 2;
    record.endFrame = 3;
    record.animated = true;
    record.speed = 0.001f;
    record.id = 7;
    record.parentId = 1;
    CMenuProgressBar* bar = LoadWidget<CMenuProgressBar>(record);
    ASSERT_NE(bar, nullptr);
    // A reference to the recorder's own list, so later draws show up in it and clearing it empties
    // the recorder.
    auto& draws = device->recorder->draws;
    bar->Draw();
    EXPECT_TRUE(draws.empty()) << "a new bar draws nothing";

    bar->SetProgress(0.5f);
    // 500 ms at 0.001 reach 0.5, half the fill's 200 pixels. From the bar's left edge at 100 the
    // fill is therefore cut at 200.
    bar->Update(500);
    bar->Draw();
    // Cap before the left end, the fill cut at 100 pixels, the end frame where it stops.
    EXPECT_EQ(PaintedSpans(draws), (std::vector<std::pair<int, int>>{{90, 100}, {100, 200}, {200, 206}}));

    // Empties the bar first, so that the base and the extra part both grow from nothing.
    bar->OnCommand("ClearProgressBar", 0);
    bar->OnCommand("SetExtraProgress 0.3 0.2", 0);
    // The base needs 300 ms and the extra part 200 more, so 1000 ms leave the bar at rest on its
    // extra target.
    for (int frame = 0; frame < 10; ++frame) {
        bar->Update(100);
    }
    ASSERT_FLOAT_EQ(bar->GetProgress(), 0.5f);
    // Drops the first painting, so that the spans below come from the second alone.
    draws.clear();
    // The base ends at 100 + 0.3 * 200 = 160 and the 4 pixel divider at 164. The extra fill runs
    // to 100 + 0.5 * 200 = 200, so the divider takes its pixels from the extra part and the bar's
    // end does not shift.
    bar->Draw();
    // The base up to 60, the divider, then the extra fill from 164 to the shown width and its end frame.
    EXPECT_EQ(PaintedSpans(draws),
              (std::vector<std::pair<int, int>>{{90, 100}, {100, 160}, {160, 164}, {164, 200}, {200, 206}}));
    SetClipRectFrom(savedClip);
}

} // namespace
} // namespace menutest
