// The slider: loaded from the menus writer's record, its value from the knob's place along the bar, drags
// held inside the bar, the touch and release sounds, the "SetValue" command and an empty range.
#include "Menu/CMenuSlider.h"

#include "Menu/CMenuSpriteAnim.h"

#include "MenuWidgetTestSupport.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace menutest {
namespace {

using tools::SpriteSheet;

constexpr int32_t kSliderId = 7;

// Layout frame 0: a bar module from (100, 50) to (300, 70), a knob 20 by 20 centred on its offset at
// (200, 60) (a nested frame whose touch corners lie 10 before and after it) and a label module.
// A vertical layout in frame 2: the bar from (50, 100) to (70, 300), the knob at (60, 200).
SpriteSheet SliderSheet() {
    SpriteSheet sheet;
    sheet.images = {"menu.png"};
    sheet.modules = {{0, 0, 200, 20}, {0, 0, 1, 1}, {0, 0, 10, 10}, {0, 0, 20, 200}};
    sheet.AddFrame({{0, 100, 50, 0}, {1, 200, 60, SpriteSheet::kNestedFrame}, {2, 10, 10, 0}});
    sheet.AddFrame({{1, -10, -10, 0}, {1, 9, 9, 0}});
    sheet.AddFrame({{3, 50, 100, 0}, {1, 60, 200, SpriteSheet::kNestedFrame}, {2, 10, 10, 0}});
    sheet.AddAnimation({{0, 1}});
    sheet.AddAnimation({{0, 1}});
    sheet.AddAnimation({{0, 1}});
    return sheet;
}

class MenuSliderTest : public MenuWidgetTest {
protected:
    void SetUp() override {
        MenuWidgetTest::SetUp();
        UseSheet(SliderSheet());
    }

    static CTemplateMenuSlider Record(int32_t layoutFrame, float minValue, float maxValue) {
        CTemplateMenuSlider record;
        record.fonts.fonts.push_back({0});
        record.sprites.value1 = kMenuSpriteId;
        record.sprites.value2 = kMenuSpriteId;
        record.layoutFrame = layoutFrame;
        record.barModule = 0;
        record.knobModule = 1;
        record.labelModule = 2;
        record.barAnim = 0;
        record.knobAnim = 1;
        record.knobPressedAnim = 2;
        record.minValue = minValue;
        record.maxValue = maxValue;
        record.script = "function Obj7_OnSlide() slides = (slides or 0) + 1 end";
        record.id = kSliderId;
        record.parentId = 1;
        return record;
    }

    CMenuSlider* Load(const CTemplateMenuSlider& record) { return LoadWidget<CMenuSlider>(record); }
};

TEST_F(MenuSliderTest, TheKnobsPlaceAlongTheBarGivesTheValue) {
    CMenuSlider* slider = Load(Record(0, 0.0f, 1.0f));
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(slider->IsVertical());
    CMenuSpriteAnim* knob = slider->GetKnob();
    const struct {
        int32_t offset;
        float value;
    } cases[] = {{200, 0.5f}, {110, 0.0f}, {290, 1.0f}};
    for (const auto& c : cases) {
        knob->SetOffset(c.offset, knob->GetOffsetY());
        EXPECT_FLOAT_EQ(slider->GetValue(), c.value) << c.offset;
    }
    // Unclamped: beyond the end of the bar, and read back.
    slider->SetValue(2.0f);
    EXPECT_EQ(knob->GetOffsetX(), 470);
    EXPECT_EQ(knob->GetOffsetY(), 60) << "the other coordinate is kept";
    EXPECT_FLOAT_EQ(slider->GetValue(), 2.0f);
    // The command's value word holds the float's bits.
    const float quarter = 0.25f;
    int word = 0;
    std::memcpy(&word, &quarter, sizeof(word));
    slider->OnCommand("SetValue", word);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f);
    slider->OnCommand("SetValue 1", word);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f) << "only the whole command sets it";
}

TEST_F(MenuSliderTest, ATallBarMakesAVerticalSlider) {
    CMenuSlider* slider = Load(Record(2, 10.0f, 20.0f));
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(slider->IsVertical());
    EXPECT_FLOAT_EQ(slider->GetValue(), 15.0f);
    slider->OnTouchBegan(60.0f, 120.0f);
    slider->OnTouchMoved(500.0f, 1000.0f);
    EXPECT_EQ(slider->GetKnob()->GetOffsetX(), 60) << "a vertical knob keeps its x";
    EXPECT_FLOAT_EQ(slider->GetValue(), 20.0f);
}

TEST_F(MenuSliderTest, DragsStayOnTheBarRunTheHookAndSoundOnlyWhenHeld) {
    CMenuSlider* slider = Load(Record(0, 0.0f, 1.0f));
    ASSERT_NE(slider, nullptr);
    CMenuSpriteAnim* knob = slider->GetKnob();

    // A press outside both rectangles, then moves: the knob stays, nothing is heard.
    slider->OnTouchBegan(10.0f, 10.0f);
    slider->OnTouchMoved(150.0f, 60.0f);
    slider->OnTouchMoved(250.0f, 60.0f);
    EXPECT_EQ(knob->GetOffsetX(), 200);
    EXPECT_FALSE(slider->IsDragging());
    slider->OnTouchEnded(10.0f, 10.0f);
    EXPECT_TRUE(sounds.played.empty()) << "no release sound without a hold";

    // A press on the bar takes the knob there; a drag past the end stops it touching the end.
    slider->OnTouchBegan(150.0f, 65.0f);
    EXPECT_TRUE(slider->IsDragging());
    EXPECT_EQ(knob->GetOffsetX(), 150);
    EXPECT_EQ(knob->GetOffsetY(), 60) << "a horizontal knob keeps its y";
    slider->OnTouchMoved(900.0f, 65.0f);
    EXPECT_EQ(knob->GetOffsetX(), 290);
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    slider->OnTouchMoved(-400.0f, 65.0f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);
    slider->OnTouchEnded(-400.0f, 65.0f);
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_EQ((std::vector<std::string>{"sfx_menu_in_game_slider_touch", "sfx_menu_in_game_slider_release"}),
              sounds.played);
    manager->Update(16);
    EXPECT_EQ(LuaNumber("slides"), 3) << "the press and both moves ran the hook";
}

TEST_F(MenuSliderTest, ADisabledSliderTurnsBlackStandsStillAndStillFollowsADrag) {
    CTemplateMenuSlider record = Record(0, 0.0f, 1.0f);
    record.enabled = false;
    CMenuSlider* slider = Load(record);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetVisual()->GetColour(), 0xFF000000u);
    EXPECT_EQ(slider->GetKnob()->GetColour(), 0xFF000000u);
    const int64_t clock = slider->GetKnob()->GetClock();
    slider->Update(100);
    EXPECT_EQ(slider->GetKnob()->GetClock(), clock);
    slider->OnTouchBegan(150.0f, 60.0f);
    EXPECT_EQ(slider->GetKnob()->GetOffsetX(), 150);
    slider->SetEnabled(true);
    EXPECT_EQ(slider->GetKnob()->GetColour(), 0xFFFFFFFFu);
}

// An empty range, or a bar with no room beyond the knob, reads as the minimum and leaves the knob.
TEST_F(MenuSliderTest, AnEmptyRangeGivesTheMinimumAndLeavesTheKnob) {
    CMenuSlider* slider = Load(Record(0, 3.0f, 3.0f));
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->GetValue(), 3.0f);
    slider->SetValue(5.0f);
    EXPECT_EQ(slider->GetKnob()->GetOffsetX(), 200);
}

TEST_F(MenuSliderTest, ACopyOwnsItsOwnKnob) {
    CMenuSlider* slider = Load(Record(0, 0.0f, 1.0f));
    ASSERT_NE(slider, nullptr);
    std::unique_ptr<IMenuObject> copy(CopyMenuObject(*slider));
    ASSERT_NE(copy, nullptr);
    auto* copied = static_cast<CMenuSlider*>(copy.get());
    ASSERT_NE(copied->GetKnob(), slider->GetKnob());
    EXPECT_EQ(copied->GetKnob()->GetOwner(), copied);
    copied->SetValue(1.0f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
}

TEST_F(MenuSliderTest, ARecordWithoutAFontIsRefused) {
    CTemplateMenuSlider record = Record(0, 0.0f, 1.0f);
    record.fonts.fonts.clear();
    EXPECT_EQ(Load(record), nullptr);
}

} // namespace
} // namespace menutest
