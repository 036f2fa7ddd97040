// Tabs, the tab bar and the objectives page: where tabs stand, how a tap switches pages, how a scrolling page
// is held within its limits, and which marks and texts the objectives page shows.
#include "HUD/CObjectivesPage.h"
#include "HUD/CTab.h"
#include "HUD/CTabBar.h"

#include "Level/CLevel.h"
#include "Menu/CDragPad.h"

#include "tests/src/HUD/ControlEventLog.h"
#include "tests/src/HUD/HudTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Frames of the fixture's sheet: 10 a 100 x 100 page frame, 31 and 32 two 80 x 70 tab frames; 16 to 18 the
// 40 x 40 objective marks.
constexpr int32_t kPageFrame = 10;
constexpr int32_t kTabFrame = 31;
constexpr int32_t kTabSelectedFrame = 32;

class TabBarTest : public ControlTest {
protected:
    CTab* NewTab(CButton* child = nullptr) {
        auto* tab = new CTab(sheet, kTabFrame, kTabSelectedFrame, -1, 0);
        if (child != nullptr) {
            tab->AddChild(child);
        }
        return tab;
    }
};

TEST_F(TabBarTest, TabsStandSpacingApartAndMayOverlap) {
    for (int32_t spacing : {-60, 5}) {
        CTabBar bar(0, 0, sheet, kPageFrame);
        bar.firstTabOffset = 10;
        bar.spacing = spacing;
        bar.AddTab(NewTab(), false);
        bar.AddTab(NewTab(), false);
        EXPECT_EQ(bar.GetTab(0)->GetTouchRect().x0, 10) << spacing;
        EXPECT_EQ(bar.GetTab(1)->GetTouchRect().x0, 10 + 80 + spacing) << spacing;
    }
}

TEST_F(TabBarTest, ATapOnAHiddenPagesTabSwitchesPagesInTheNextUpdate) {
    CTabBar bar(0, 0, sheet, kPageFrame);
    bar.spacing = 5;
    std::vector<int32_t> told;
    bar.onChange = [&](CTabBar& /*changed*/, int32_t index) { told.push_back(index); };
    CButton* first = new CButton(20, 200);
    CButton* second = new CButton(120, 200);
    bar.AddTab(NewTab(first), false);
    bar.AddTab(NewTab(second), false);
    EXPECT_TRUE(first->IsEnabled());
    EXPECT_FALSE(second->IsEnabled()) << "only the first page shows";
    EXPECT_EQ(bar.GetTab(0)->GetNormalFrame(), kTabSelectedFrame) << "the selected tab shows its selected frame";

    Began(120, 30);
    Ended(120, 30);
    EXPECT_EQ(bar.GetCurrentIndex(), 0) << "nothing before the update";
    bar.Update();
    EXPECT_EQ(told, (std::vector<int32_t>{1}));
    EXPECT_EQ(bar.GetCurrentIndex(), 1);
    EXPECT_FALSE(bar.GetTab(0)->IsPageVisible());
    EXPECT_FALSE(first->IsEnabled());
    EXPECT_EQ(bar.GetTab(0)->GetNormalFrame(), kTabFrame) << "its normal frame back";
    EXPECT_TRUE(second->IsEnabled());
    EXPECT_EQ(bar.GetTab(1)->GetNormalFrame(), kTabSelectedFrame);

    bar.Select(7);
    EXPECT_EQ(bar.GetCurrentIndex(), 0) << "an index outside the tabs selects the first";
    CTabBar empty(0, 0, sheet, kPageFrame);
    empty.Select(1);
    empty.Update();
    EXPECT_EQ(empty.GetCurrentIndex(), 0);
}

TEST_F(TabBarTest, AScrollingPageStopsAtItsLimitsAndItsChildrenTakeNoSlideIn) {
    CTabBar bar(0, 0, sheet, kPageFrame);
    CButton* low = new CButton(50, 170); // ends at 180, 80 below the page
    bar.AddTab(NewTab(low), true);
    CTab& tab = *bar.GetTab(0);
    ASSERT_NE(tab.GetScrollSource(), nullptr);
    EXPECT_EQ(tab.GetScrollLimit(), -80);

    Began(50, 95);
    Moved(50, 5);
    tab.Update();
    EXPECT_EQ(tab.GetScrollOffset(), -80) << "a drag of 90 upwards stops at the limit";
    EXPECT_FALSE(low->CanSlideIn());
    Moved(50, 95);
    tab.Update();
    EXPECT_EQ(tab.GetScrollOffset(), 0) << "and downwards at the top";
    Ended(50, 95);
}

class ObjectivesPageTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // The game the fixture made installed its own host.
        SetLevelHost(&host);
        const std::vector<std::string> texts = {"", "Reach the gate", "Find the key", "", "Open the door"};
        for (size_t id = 0; id < texts.size(); ++id) {
            host.texts[{ILevelHost::kLevelTextTable, static_cast<int32_t>(id)}] = texts[id];
        }
        level = std::make_unique<CLevel>();
        CLevel::SObjectives& objectives = level->GetObjectives();
        objectives.primaryTextId = 1;
        objectives.secondary = {2, 3, 4};
        objectives.done = {true, false, false};
    }

    LevelTextHost host;
    std::unique_ptr<CLevel> level;
    RecordingFont titleFont;
    RecordingFont itemFont;
};

TEST_F(ObjectivesPageTest, DoneObjectivesAreTickedAndEmptyOnesTakeNoLine) {
    CObjectivesPage page(sheet, 1.0f, &titleFont, 1, &itemFont, 2, CTouchZone::Rect{0, 0, 400, 300});
    EXPECT_EQ(page.GetTitle(), "Reach the gate");
    EXPECT_EQ(page.GetItems(), (std::vector<std::string>{"Find the key", "", "Open the door"}));
    EXPECT_EQ(host.table, ILevelHost::kMainTextTable);
    {
        const RecordingSprite::PaintScope scope;
        page.Paint(255);
    }
    std::vector<int32_t> marks;
    for (const auto& paint : sheet->Paints()) {
        marks.push_back(paint.frame);
    }
    EXPECT_EQ(marks, (std::vector<int32_t>{18, 17, 16}));
    ASSERT_EQ(titleFont.draws.size(), 1u);
    ASSERT_EQ(itemFont.draws.size(), 2u);
    EXPECT_EQ(itemFont.draws[1].text, "Open the door");

    sheet->ClearPaints();
    level.reset();
    {
        const RecordingSprite::PaintScope scope;
        page.Paint(255);
    }
    EXPECT_TRUE(sheet->Paints().empty()) << "without a level nothing is drawn";
}

} // namespace
