// Tabs, the tab bar and the objectives page: where tabs stand, how a tap switches pages, how a scrolling page
// is held within its limits, and which marks and texts the objectives page shows.
#include "HUD/CObjectivesPage.h"
#include "HUD/CTab.h"
#include "HUD/CTabBar.h"

#include "Level/CLevel.h"
#include "Menu/CDragHandle.h"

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

// Adds tab making to the control fixture, which supplies the sheet and the Began, Moved and Ended
// touches.
class TabBarTest : public ControlTest {
protected:
    // Makes a tab with the fixture's two frames and, if given, one child on its page. The tests
    // delete neither: the child is handed to the tab and the tab to a bar.
    CTab* NewTab(CButton* child = nullptr) {
        auto* tab = new CTab(sheet, kTabFrame, kTabSelectedFrame, -1, 0);
        if (child != nullptr) {
            tab->AddChild(child);
        }
        return tab;
    }
};

TEST_F(TabBarTest, TabsStandSpacingApartAndMayOverlap) {
    // With -60 the second tab starts at 10 + 80 - 60 = 30, over the first, which spans 10 to 90;
    // with 5 it starts at 95.
    for (int32_t spacing : {-60, 5}) {
        CTabBar bar(0, 0, sheet, kPageFrame);
        // Offset and spacing are set before the tabs are added, and the places are read straight
        // after, without an Update.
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
    // Tabs are 80 wide, so the second starts 85 to the right of the first and the tap at x 120
    // falls on it. The two buttons stand at y 200, well away from the tap at y 30.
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
    // The touch merely notes the tap; the pages change in Update.
    EXPECT_EQ(bar.GetCurrentIndex(), 0) << "nothing before the update";
    bar.Update();
    // Exactly one call, with the new index: adding the tabs and showing the first page told
    // nothing.
    EXPECT_EQ(told, (std::vector<int32_t>{1}));
    EXPECT_EQ(bar.GetCurrentIndex(), 1);
    EXPECT_FALSE(bar.GetTab(0)->IsPageVisible());
    // Hiding a page also disables its children, so a button on it cannot be pressed unseen.
    EXPECT_FALSE(first->IsEnabled());
    EXPECT_EQ(bar.GetTab(0)->GetNormalFrame(), kTabFrame) << "its normal frame back";
    EXPECT_TRUE(second->IsEnabled());
    EXPECT_EQ(bar.GetTab(1)->GetNormalFrame(), kTabSelectedFrame);

    // Unlike a tap, Select works at once, without an Update.
    bar.Select(7);
    EXPECT_EQ(bar.GetCurrentIndex(), 0) << "an index outside the tabs selects the first";
    // A bar without tabs has to get through Select and Update with no tab to reach for, and its
    // index stays 0.
    CTabBar empty(0, 0, sheet, kPageFrame);
    empty.Select(1);
    empty.Update();
    EXPECT_EQ(empty.GetCurrentIndex(), 0);
}

TEST_F(TabBarTest, AScrollingPageStopsAtItsLimitsAndItsChildrenTakeNoSlideIn) {
    CTabBar bar(0, 0, sheet, kPageFrame);
    CButton* low = new CButton(50, 170); // ends at 180, 80 below the page
    // The second argument makes the page scroll, which gives the tab its scroll source.
    bar.AddTab(NewTab(low), true);
    CTab& tab = *bar.GetTab(0);
    ASSERT_NE(tab.GetScrollSource(), nullptr);
    // The limit is the page's end less the lowest child's: 100 - 180 = -80. Scrolling up makes the
    // offset negative.
    EXPECT_EQ(tab.GetScrollLimit(), -80);

    Began(50, 95);
    // Moving from 95 to 5 asks for -90, 10 more than the limit allows. The offset changes in the
    // tab's Update, not in the touch call.
    Moved(50, 5);
    tab.Update();
    EXPECT_EQ(tab.GetScrollOffset(), -80) << "a drag of 90 upwards stops at the limit";
    EXPECT_FALSE(low->CanSlideIn());
    Moved(50, 95);
    tab.Update();
    // Going 90 back from -80 would give 10, which is held at 0.
    EXPECT_EQ(tab.GetScrollOffset(), 0) << "and downwards at the top";
    Ended(50, 95);
}

// The whole bar slides away and back home: the bar, the tabs, their pages, the scroll handle and the children stand
// where they stood, and the scroll limit keeps its value through a move up or down.
TEST_F(TabBarTest, MovingTheWholeBarAwayAndBackHomeRestoresEveryRectangle) {
    CTabBar bar(0, 0, sheet, kPageFrame);
    CButton* low = new CButton(50, 170);
    CButton* other = new CButton(120, 40);
    bar.AddTab(NewTab(low), true);
    bar.AddTab(NewTab(other), false);
    // Reads the current rectangles in a fixed order, so an index means the same control in each
    // list; index 2, the second tab, is used by itself at the end.
    const auto rectangles = [&] {
        std::vector<CButton::Rect> all = {bar.GetTouchRect(), bar.GetTab(0)->GetTouchRect(),
                                          bar.GetTab(1)->GetTouchRect(), bar.GetTab(0)->GetPageRect(),
                                          bar.GetTab(1)->GetPageRect(), bar.GetTab(0)->GetScrollSource()->GetTouchRect(),
                                          low->GetTouchRect(), other->GetTouchRect()};
        return all;
    };
    const std::vector<CButton::Rect> home = rectangles();
    // One move sideways, one down and one along both axes, to show that neither axis disturbs the
    // other.
    const struct {
        int32_t dx;
        int32_t dy;
    } moves[] = {{-200, 0}, {0, 40}, {15, -25}};
    for (const auto& move : moves) {
        SCOPED_TRACE(testing::Message() << move.dx << ", " << move.dy);
        // With true the move is counted from home, not from where the bar stands, so (0, 0) below
        // means back home.
        bar.MoveAll(move.dx, move.dy, true);
        const std::vector<CButton::Rect> moved = rectangles();
        // One edge on each axis is compared here; the way back checks all four, which would also
        // show a changed size.
        for (size_t i = 0; i < home.size(); ++i) {
            EXPECT_EQ(moved[i].x0, home[i].x0 + move.dx) << i;
            EXPECT_EQ(moved[i].y1, home[i].y1 + move.dy) << i;
        }
        // Page and child move together, so their distance, and with it the limit, stays the same.
        EXPECT_EQ(bar.GetTab(0)->GetScrollLimit(), -80);
        bar.MoveAll(0, 0, true);
        const std::vector<CButton::Rect> back = rectangles();
        for (size_t i = 0; i < home.size(); ++i) {
            EXPECT_EQ(back[i].x0, home[i].x0) << i;
            EXPECT_EQ(back[i].y0, home[i].y0) << i;
            EXPECT_EQ(back[i].x1, home[i].x1) << i;
            EXPECT_EQ(back[i].y1, home[i].y1) << i;
        }
    }
    // From where it stands, moves add up.
    bar.MoveAll(10, 0, false);
    bar.MoveAll(10, 0, false);
    // With false the two moves of 10 add up to 20; counted from home they would give 10.
    EXPECT_EQ(bar.GetTab(1)->GetTouchRect().x0, home[2].x0 + 20);
}

// A page's content slides by the value given, once however often the same value is given.
TEST_F(TabBarTest, TheChildrenOffsetsMoveTheChildrenOncePerValue) {
    CTabBar bar(0, 0, sheet, kPageFrame);
    CButton* child = new CButton(50, 60);
    bar.AddTab(NewTab(child), false);
    CTab& tab = *bar.GetTab(0);
    const CButton::Rect home = child->GetTouchRect();
    tab.SetChildrenOffsetY(-30);
    // The value is an offset from home, not a step: a repeat must leave the child 30 higher, not
    // 60.
    tab.SetChildrenOffsetY(-30);
    EXPECT_EQ(child->GetTouchRect().y0, home.y0 - 30);
    EXPECT_EQ(child->GetTouchRect().y1, home.y1 - 30);
    tab.SetChildrenOffsetX(12);
    tab.SetChildrenOffsetX(12);
    EXPECT_EQ(child->GetTouchRect().x0, home.x0 + 12);
    EXPECT_EQ(child->GetTouchRect().x1, home.x1 + 12);
    // Zero on both axes brings the child home, with no remainder from the repeated calls.
    tab.SetChildrenOffsetY(0);
    tab.SetChildrenOffsetX(0);
    EXPECT_EQ(child->GetTouchRect().x0, home.x0);
    EXPECT_EQ(child->GetTouchRect().y0, home.y0);
    EXPECT_EQ(child->GetExtraOffsetY(), 0);
}

// A new page frame gives the bar that frame's rectangle at its place.
TEST_F(TabBarTest, ANewPageFrameTakesThatFramesRectangle) {
    // The bar stands away from the origin, so the check on x0 can tell a kept place from a reset
    // one.
    CTabBar bar(30, 20, sheet, kPageFrame);
    EXPECT_EQ(bar.GetTouchRect().x1 - bar.GetTouchRect().x0, 100);
    bar.SetPageFrame(kTabFrame);
    EXPECT_EQ(bar.GetTouchRect().x0, 30);
    EXPECT_EQ(bar.GetTouchRect().x1 - bar.GetTouchRect().x0, 80);
    EXPECT_EQ(bar.GetTouchRect().y1 - bar.GetTouchRect().y0, 70);
}

// Sets up a level with one primary and three secondary objectives whose texts come from a test
// host, and two fonts, so that title and item draws can be told apart.
class ObjectivesPageTest : public ControlTest {
protected:
    void SetUp() override {
        // Has to come first: the base set-up installs a host of its own, which would replace this
        // one if it ran later.
        ControlTest::SetUp();
        // The game the fixture made installed its own host.
        SetLevelHost(&host);
        // A text's place in the list is its id, so ids 0 and 3 are empty; the empty secondary
        // objective is id 3.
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
    // The empty objective keeps its place in the list, although it gets neither a mark nor a text
    // when painted.
    EXPECT_EQ(page.GetItems(), (std::vector<std::string>{"Find the key", "", "Open the door"}));
    EXPECT_EQ(host.table, ILevelHost::kMainTextTable);
    {
        // The braces end the paint scope before the recorded paints are read.
        const RecordingSprite::PaintScope scope;
        page.Paint(255);
    }
    std::vector<int32_t> marks;
    for (const auto& paint : sheet->Paints()) {
        marks.push_back(paint.frame);
    }
    // Three marks for the title and the two items with text: 18, then 17 for the item that is done
    // and 16 for the open one.
    EXPECT_EQ(marks, (std::vector<int32_t>{18, 17, 16}));
    ASSERT_EQ(titleFont.draws.size(), 1u);
    ASSERT_EQ(itemFont.draws.size(), 2u);
    EXPECT_EQ(itemFont.draws[1].text, "Open the door");

    // Without this the three marks of the first paint would still be there to fail the check
    // below.
    sheet->ClearPaints();
    // The page outlives the level, so Paint has to find out anew whether there is one.
    level.reset();
    {
        const RecordingSprite::PaintScope scope;
        page.Paint(255);
    }
    EXPECT_TRUE(sheet->Paints().empty()) << "without a level nothing is drawn";
}

// A list scrolled down by 40 draws its texts and marks 40 pixels higher, as its bar moved its children.
TEST_F(ObjectivesPageTest, TheTextsAndMarksFollowTheListsScroll) {
    // Makes the scroll setter callable from the test and takes over the page's constructors
    // unchanged.
    class ScrolledPage : public CObjectivesPage {
    public:
        using CObjectivesPage::CObjectivesPage;
        using CObjectivesPage::SetScrollOffset;
    };
    ScrolledPage page(sheet, 1.0f, &titleFont, 1, &itemFont, 2, CTouchZone::Rect{0, 0, 400, 300});
    // Filled by the loop: one mark per offset, but two texts, so textY holds the title and last
    // item at 0, then the same two at 40.
    std::vector<int32_t> markY;
    std::vector<int32_t> textY;
    for (const int32_t offset : {0, 40}) {
        page.SetScrollOffset(offset);
        // Emptied in each round, so that the last mark and the first draw belong to this offset.
        sheet->ClearPaints();
        titleFont.draws.clear();
        itemFont.draws.clear();
        {
            const RecordingSprite::PaintScope scope;
            page.Paint(255);
        }
        ASSERT_FALSE(sheet->Paints().empty());
        ASSERT_EQ(titleFont.draws.size(), 1u);
        ASSERT_EQ(itemFont.draws.size(), 2u);
        markY.push_back(sheet->Paints().back().y);
        textY.push_back(titleFont.draws[0].y);
        textY.push_back(itemFont.draws[1].y);
    }
    // A positive offset moves the content up, the opposite sign to a tab's scroll offset: a mark
    // at 120 goes to 80.
    EXPECT_EQ(markY[1], markY[0] - 40);
    EXPECT_EQ(textY[2], textY[0] - 40) << "the title";
    EXPECT_EQ(textY[3], textY[1] - 40) << "the last item";
}

} // namespace
