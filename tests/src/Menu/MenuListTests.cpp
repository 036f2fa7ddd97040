// The scrolling list: its view and limits, the coast toward the target, the spring back inside the
// limits, taps that reach the children only at the release, drags that cancel them, and the fling.
#include "Menu/CMenuList.h"

#include "Menu/CMenuSpriteAnim.h"

#include "MenuWidgetTestSupport.h"

#include <string>
#include <vector>

namespace menutest {
namespace {

using tools::SpriteSheet;

// Layout frame 0: frame-modules 6 and 7 mark the view (20, 30) to (220, 130), 8 and 9 the same touch
// area; frame-module 1 places the list's own visual.
SpriteSheet ListSheet() {
    SpriteSheet sheet;
    sheet.images = {"menu.png"};
    // The one module is 1 x 1 pixel, so a corner frame-module placed at (219, 129) ends at (220,
    // 130). That is how the far corner reaches the right and bottom values the tests expect.
    sheet.modules = {{0, 0, 1, 1}};
    sheet.AddFrame({{0, 0, 0, 0},
                    {0, 0, 0, 0},
                    {0, 0, 0, 0},
                    {0, 0, 0, 0},
                    {0, 0, 0, 0},
                    {0, 0, 0, 0},
                    {0, 20, 30, 0},
                    {0, 219, 129, 0},
                    {0, 20, 30, 0},
                    {0, 219, 129, 0}});
    return sheet;
}

// A point inside both the view and the touch area, which cover the same rectangle here. A press at
// it counts as a press on the list.
constexpr float kInsideX = 50.0f;
constexpr float kInsideY = 50.0f;

class MenuListTest : public MenuWidgetTest {
protected:
    void SetUp() override {
        MenuWidgetTest::SetUp();
        UseSheet(ListSheet());
    }

    // A vertical list with id 20 on screen 1. The four module fields are indices into layout frame
    // 0 of ListSheet, so the two must change together; tests that need another setup copy the
    // record and alter single fields.
    static CTemplateMenuList Record() {
        CTemplateMenuList record;
        record.spriteId = kMenuSpriteId;
        record.visible = true;
        record.enabled = true;
        record.layoutFrame = 0;
        record.viewTopLeftModule = 6;
        record.viewBottomRightModule = 7;
        record.touchTopLeftModule = 8;
        record.touchBottomRightModule = 9;
        record.scrollX = false;
        record.scrollY = true;
        record.id = 20;
        record.parentId = 1;
        return record;
    }

    // A list holding one recording child whose visual spans the given height from the view's origin.
    CMenuList* ListWithContent(int32_t contentHeight, const CTemplateMenuList& record = Record()) {
        // The list is loaded afresh on each call, so a loop over cases starts each one with the
        // scroll at 0. A failed load comes back as null for the caller to assert on, because
        // ASSERT macros cannot be used in a function that returns a value.
        CMenuList* list = LoadWidget<CMenuList>(record);
        if (list == nullptr) {
            return nullptr;
        }
        child = AddWidget(*list, 21);
        child->MakeVisual();
        child->GetVisual()->SetBounds(0, 0, 50, contentHeight);
        // The child gets its bounds after it was added, so the content size has to be worked out
        // again before the scroll limits mean anything. With a height of 250 in the view of 100,
        // the lower limit becomes -150.
        list->RecomputeContent();
        // Drops whatever the setup recorded, so that a test compares just the calls its own
        // touches cause.
        Calls().clear();
        return list;
    }

    // The child of the list built last; each call of ListWithContent replaces it.
    RecordingWidget* child = nullptr;
};

TEST_F(MenuListTest, TheViewComesFromTheLayoutWhenItMarksBothCorners) {
    const struct {
        const char* name;
        int32_t topLeft;
        int32_t bottomRight;
        SClipRect view;
    } cases[] = {
        {"layout view", 6, 7, {20, 30, 220, 130}},
        {"no view modules", -1, -1, CMenuList::kDefaultView},
        {"one corner only", 6, -1, CMenuList::kDefaultView},
    };
    // The view needs both corners: with one of them at -1 the list falls back to the default view
    // as a whole and does not mix a layout corner with a default one. The touch area has its own
    // two modules, which no case changes, so its right edge stays at 220 throughout.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTemplateMenuList record = Record();
        record.viewTopLeftModule = c.topLeft;
        record.viewBottomRightModule = c.bottomRight;
        CMenuList* list = LoadWidget<CMenuList>(record);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetView().left, c.view.left);
        EXPECT_EQ(list->GetView().top, c.view.top);
        EXPECT_EQ(list->GetView().right, c.view.right);
        EXPECT_EQ(list->GetView().bottom, c.view.bottom);
        EXPECT_EQ(list->GetTouchArea().right, 220);
        EXPECT_TRUE(list->IsEnabled());
    }
}

TEST_F(MenuListTest, ScrollLimitsFollowTheContent) {
    const struct {
        int32_t contentHeight;
        float minY;
    } cases[] = {{60, 0.0f}, {100, 0.0f}, {250, -150.0f}};
    // The lower limit is the view height less the content height, but not above 0. For the view of
    // 100 pixels, 250 gives 100 - 250 = -150, while 60 and 100 both fit and give 0, which leaves
    // nothing to scroll.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentHeight);
        CMenuList* list = ListWithContent(c.contentHeight);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetMinY(), c.minY);
        EXPECT_EQ(list->GetMaxY(), 0.0f);
        // Content narrower than the view cannot scroll sideways.
        EXPECT_EQ(list->GetMinX(), 0.0f);
        EXPECT_EQ(list->GetMaxX(), 0.0f);
    }
}

TEST_F(MenuListTest, PulledPastTheFirstRowItSpringsBackWithoutPassingZero) {
    CMenuList* list = ListWithContent(250);
    ASSERT_NE(list, nullptr);
    // Positive scroll moves the content down, past the upper limit of 0. The call itself is
    // allowed to leave the limits; it is UpdateMotion that brings the list back.
    list->ScrollByY(100.0f);
    list->ScrollByX(40.0f);
    EXPECT_EQ(list->GetScrollX(), 0.0f) << "the list scrolls only vertically";
    list->UpdateMotion(16);
    EXPECT_FLOAT_EQ(list->GetScrollY(), 92.0f) << "a gap of 100 closes by 8 in 16 ms";
    EXPECT_EQ(list->GetTargetY(), 0.0f);
    // A long frame does not overshoot.
    list->UpdateMotion(1000);
    // The 16 ms step closed 8 of 100, or 0.5 percent per millisecond. At that rate 1000 ms would
    // close 460 of the remaining 92, so the step has to stop at the target. An exact 0 is
    // expected, not a value close to it.
    EXPECT_EQ(list->GetScrollY(), 0.0f);
    EXPECT_FALSE(list->IsMoving(0.0f));
}

TEST_F(MenuListTest, ChildrenStandAtTheViewOriginPlusTheScroll) {
    CMenuList* list = ListWithContent(250);
    ASSERT_NE(list, nullptr);
    list->ScrollByY(-40.0f);
    // No time passes in this update, so the children are placed from the scroll as it stands,
    // without any coasting. The visual is updated after the list, since its position comes from
    // the list.
    list->Update(0);
    child->GetVisual()->Update(0);
    // The view starts at (20, 30): x stays 20 because nothing scrolled sideways, and y is 30 - 40
    // = -10, above the view's top edge.
    EXPECT_EQ(child->GetVisual()->GetX(), 20);
    EXPECT_EQ(child->GetVisual()->GetY(), -10);
}

TEST_F(MenuListTest, TapsReachTheChildrenAtTheReleaseAndDragsCancelThem) {
    const struct {
        const char* name;
        std::vector<TouchStep> steps;
        std::vector<std::string> calls;
        float scrollY;
    } cases[] = {
        {"tap", {{'b', kInsideX, kInsideY}, {'e', kInsideX, kInsideY}}, {"21 began 50,50", "21 ended 50,50"}, 0.0f},
        {"a 1.5 drag is a tap",
         {{'b', kInsideX, kInsideY}, {'m', kInsideX, kInsideY - 1.5f}, {'e', kInsideX, kInsideY - 1.5f}},
         {"21 began 50,48", "21 ended 50,48"},
         0.0f},
        {"drag",
         {{'b', kInsideX, kInsideY}, {'m', kInsideX, kInsideY - 10.0f}, {'m', kInsideX, kInsideY - 30.0f}, {'e', kInsideX, kInsideY - 30.0f}},
         {"21 cancelled"},
         -30.0f},
        {"press outside", {{'b', 5.0f, 5.0f}, {'e', kInsideX, kInsideY}}, {}, 0.0f},
    };
    // In the second case the child's touch begins at 48.5, logged as 48, and not at the pressed
    // 50: the press is held back and both calls carry the release point. The drag case logs a
    // cancel with no begin before it, and its scroll is the finger's whole travel of 30, including
    // the first 10 pixels. A press at (5, 5) lies outside the touch area, so the release inside it
    // counts for nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMenuList* list = ListWithContent(250);
        ASSERT_NE(list, nullptr);
        PlayTouches(*list, c.steps);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_FLOAT_EQ(list->GetScrollY(), c.scrollY);
        EXPECT_FALSE(list->IsDragging());
    }
}

TEST_F(MenuListTest, AFlingCoastsOnAndAPressStopsIt) {
    // Content of 1000 puts the lower limit at -900. The drag covers 40 pixels, which leaves plenty
    // of room for the fling to move the target on before a limit could hold it.
    CMenuList* list = ListWithContent(1000);
    ASSERT_NE(list, nullptr);
    PlayTouches(*list, {{'b', kInsideX, 120.0f}, {'m', kInsideX, 110.0f}, {'m', kInsideX, 80.0f}, {'e', kInsideX, 80.0f}});
    EXPECT_LT(list->GetTargetY(), list->GetScrollY()) << "the fling carries the target on";
    list->UpdateMotion(16);
    // The list must still be coasting here, otherwise the press below would be an ordinary tap and
    // the test would prove nothing.
    ASSERT_TRUE(list->IsMoving(CMenuList::kStopThreshold));
    const float stoppedAt = list->GetScrollY();
    // The drag has already logged its cancel to the child, which must not count against the check
    // at the end.
    Calls().clear();
    list->OnTouchBegan(kInsideX, kInsideY);
    EXPECT_TRUE(list->IsDragging());
    // The press pulls the target back to the current scroll, so no distance is left to coast.
    EXPECT_EQ(list->GetTargetY(), stoppedAt);
    // Press and release share one point, which on a resting list would be delivered to the child
    // as a tap.
    list->OnTouchEnded(kInsideX, kInsideY);
    EXPECT_TRUE(Calls().empty()) << "the press that stops a coasting list is no tap";
}

TEST_F(MenuListTest, ADisabledOrHiddenListIgnoresTouches) {
    // Each pass blocks the list in one way: first disabled but visible, then enabled but hidden.
    // Either one alone must be enough to keep the tap from the child.
    for (const bool enabled : {false, true}) {
        CMenuList* list = ListWithContent(250);
        ASSERT_NE(list, nullptr);
        list->SetEnabled(enabled);
        list->SetVisible(!enabled);
        PlayTouches(*list, {{'b', kInsideX, kInsideY}, {'e', kInsideX, kInsideY}});
        EXPECT_TRUE(Calls().empty());
    }
}

TEST_F(MenuListTest, ATruncatedRecordIsRefused) {
    CMenusWriter writer;
    writer.AddScreen(1);
    // The raw record has the list's kind but stops after the sprite id, with none of the other
    // fields that Record() fills in.
    writer.AddRaw(CMenuList::kKind, [](CDataStream& stream) { stream.WriteInt(kMenuSpriteId); });
    LoadMenus(writer);
    EXPECT_EQ(manager->FindWidget(20), nullptr);
}

} // namespace
} // namespace menutest
