// The scroll bar and the float slider, pressed and dragged through the root touch zone.
#include "ControlEventLog.h"
#include "HUD/CFloatSlider.h"
#include "HUD/CSlider.h"
#include "HUD/SpriteClipRect.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The sheet is a member, so it outlives the controls that each test builds on its stack from a
// pointer to it.
class SliderTest : public ControlTest {
public:
    // Frames: 0 a 10 x 220 track and 1 its 10 x 20 thumb (travel 200); 2 a 200 x 20 track, 3 a knob; 4 the
    // zoom slider's 20 x 240 track.
    RecordingSprite sliderSheet{{{10, 220}, {10, 20}, {200, 20}, {10, 10}, {20, 240}}};
    // The track is drawn against the right edge of this area: x 130 is 140 less the track's width
    // of 10. Its y is the area's top, 50.
    static constexpr CTouchZone::Rect kBarArea{100, 50, 140, 300};
};

// A maximum below the minimum does not swap the two: both become the lower bound, so (5, 3) gives
// 3..3. A negative minimum is raised to 0, so (-4, 10) gives 0..10.
TEST_F(SliderTest, TheRangeKeepsItsOrderAndTheValueInside) {
    CSlider bar(&sliderSheet, 1.0f, 0, 1, kBarArea);
    EXPECT_EQ(bar.GetTravel(), 200);
    bar.SetRange(0, 100);
    bar.SetValue(50);
    const struct {
        int32_t a, b, value;
        int32_t minimum, maximum, kept;
    } cases[] = {
        {5, 3, 50, 3, 3, 3}, {-4, 10, 3, 0, 10, 3}, {-4, 10, 99, 0, 10, 10}, {10, 4, 10, 4, 4, 4}, {0, 7, -2, 0, 7, 0},
    };
    // One bar goes through all the cases, so each range also replaces the one before it.
    for (const auto& c : cases) {
        bar.SetRange(c.a, c.b);
        bar.SetValue(c.value);
        EXPECT_EQ(bar.GetMinimum(), c.minimum) << c.a << ", " << c.b;
        EXPECT_EQ(bar.GetMaximum(), c.maximum) << c.a << ", " << c.b;
        EXPECT_EQ(bar.GetSliderValue(), c.kept) << c.a << ", " << c.b;
    }
}

TEST_F(SliderTest, TheThumbShowsTheValueAndTheContentFollowsTheFinger) {
    CSlider bar(&sliderSheet, 1.0f, 0, 1, kBarArea);
    EXPECT_TRUE(bar.IsExclusive());
    // The clip is set to a 10 x 10 corner that the bar at x 130 lies outside, so paints recorded
    // here show that Paint widened the clip for itself. The old paints are cleared first, so each
    // call returns only its own.
    const auto paints = [&] {
        sliderSheet.ClearPaints();
        RecordingSprite::PaintScope scope;
        SetClipRect(0, 0, 10, 10);
        bar.Paint(40);
        EXPECT_EQ(SpriteClipRect.right, 10) << "the clip comes back";
        return sliderSheet.Paints();
    };
    EXPECT_TRUE(paints().empty()) << "an empty range is not drawn";
    bar.SetRange(0, 100);
    bar.SetValue(50);
    const auto drawn = paints();
    ASSERT_EQ(drawn.size(), 2u) << "drawn over the whole viewport, not the caller's clip";
    // The alpha is 255 although Paint was given 40.
    EXPECT_EQ((std::vector<int32_t>{drawn[0].frame, drawn[0].x, drawn[0].y, drawn[0].alpha}),
              (std::vector<int32_t>{0, 130, 50, 255}));
    // A value of 50 in 0..100 puts the thumb halfway along its travel of 200: 50 + 100 = 150.
    EXPECT_EQ((std::vector<int32_t>{drawn[1].frame, drawn[1].x, drawn[1].y}), (std::vector<int32_t>{1, 130, 150}));

    // The press itself leaves the value at 50. The drag then counts one unit for each pixel, not
    // the thumb's scale of two pixels for each unit: 200 - 188 = 12, so 62.
    Began(110, 200);
    Moved(110, 188);
    EXPECT_EQ(bar.GetSliderValue(), 62) << "12 up raises the value by 12";
    // 90 below the press would give 50 - 90 = -40, which is held at the minimum.
    Moved(110, 290);
    EXPECT_EQ(bar.GetSliderValue(), 0) << "clamped";
    Ended(110, 290);
    EXPECT_FALSE(bar.IsPressed());
    // The clip rectangle is shared by all sprite painting, and the lambda leaves it at 10 x 10, so
    // it is reset for the tests that follow.
    ResetClipRect();
}

TEST_F(SliderTest, TheZoomTrackRunsFromItsBottomToItsTop) {
    SoundLog sounds;
    // Track 80..320 with margins of 20: bounds 100 (top) and 300 (bottom).
    CFloatSlider zoom(50, 80, &sliderSheet, 4, 4, 3, 3, 60.0f, 10.0f, 35.0f, CFloatSlider::kSliderSoundKind, 20);
    // The track frame is 20 x 240, taller than wide, and that makes the slider vertical.
    EXPECT_TRUE(zoom.IsVertical());
    // The range is given as 60 to 10, so the bottom is 60 and the top 10. The starting value 35 is
    // halfway, at 200.
    EXPECT_EQ(zoom.GetKnobY(), 200);
    EXPECT_EQ(zoom.GetKnobX(), 60);
    // The value is 10 + 50 * (y - 100) / 200, so 200 gives 35. The taps at 315 and 85 land in the
    // margins and are held at the nearer end.
    const struct {
        int16_t y;
        float value;
        int32_t knob;
    } taps[] = {{300, 60.0f, 300}, {100, 10.0f, 100}, {200, 35.0f, 200}, {315, 60.0f, 300}, {85, 10.0f, 100}};
    for (const auto& tap : taps) {
        Began(60, tap.y);
        EXPECT_FLOAT_EQ(zoom.GetSliderValue(), tap.value) << "a tap moves the knob at once: " << tap.y;
        EXPECT_EQ(zoom.GetKnobY(), tap.knob) << tap.y;
        Ended(60, tap.y);
    }
    EXPECT_EQ(sounds.played.front(), CFloatSlider::kTouchSound);
    Began(60, 300);
    Moved(60, 250);
    // 50 pixels up from the bottom is a quarter of the 200: 60 - 50 / 4 = 47.5.
    EXPECT_FLOAT_EQ(zoom.GetSliderValue(), 47.5f);
    Ended(60, 250);
    zoom.SetSliderValue(35.0f);
    // UpdateKnob places the knob from the value, so it runs before the position is read.
    zoom.UpdateKnob();
    EXPECT_EQ(zoom.GetKnobY(), 200);
}

TEST_F(SliderTest, AHorizontalSliderMovesWithItsControl) {
    // With a margin of 10 the 200-pixel track is bounded by 10 and 190, and 0.5 puts the knob at
    // 100.
    CFloatSlider volume(0, 100, &sliderSheet, 2, 2, 3, 3, 0.0f, 1.0f, 0.5f, 0, 10);
    EXPECT_FALSE(volume.IsVertical());
    EXPECT_EQ(volume.GetKnobX(), 100);
    EXPECT_EQ(volume.GetKnobY(), 110);
    // Moving the control carries its bounds and knob along and keeps the value: the bounds become
    // 110..290 and the knob 200.
    volume.SetX(100);
    volume.SetY(150);
    EXPECT_EQ(volume.GetKnobX(), 200);
    EXPECT_EQ(volume.GetKnobY(), 160);
    EXPECT_EQ(volume.GetTrackBounds().x0, 110);
    EXPECT_EQ(volume.GetTrackBounds().x1, 290);
    Began(245, 160);
    // (245 - 110) / 180 = 0.75.
    EXPECT_FLOAT_EQ(volume.GetSliderValue(), 0.75f);
    Ended(245, 160);
    sliderSheet.ClearPaints();
    {
        RecordingSprite::PaintScope scope;
        volume.Paint(90);
    }
    const auto drawn = sliderSheet.Paints();
    ASSERT_EQ(drawn.size(), 2u);
    // The knob is painted after the track, with the alpha that Paint was given.
    EXPECT_EQ((std::vector<int32_t>{drawn[1].frame, drawn[1].x, drawn[1].y, drawn[1].alpha}),
              (std::vector<int32_t>{3, 245, 160, 90}));
}

// The first case has equal limits. In the others the margins eat up the 200-pixel track: 100 at
// each end leaves no length, and 150 makes the ends cross.
TEST_F(SliderTest, ASliderWithoutARangeKeepsItsKnobAtTheStart) {
    const struct {
        float minimum, maximum;
        int32_t margin;
    } cases[] = {{5.0f, 5.0f, 10}, {0.0f, 1.0f, 100}, {0.0f, 1.0f, 150}};
    for (const auto& c : cases) {
        CFloatSlider slider(0, 100, &sliderSheet, 2, 2, 3, 3, c.minimum, c.maximum, c.minimum, 0, c.margin);
        Began(120, 110);
        // The comparison is exact, so a NaN from dividing by an empty length would fail it too.
        EXPECT_EQ(slider.GetSliderValue(), c.minimum) << c.margin;
        EXPECT_EQ(slider.GetKnobX(), slider.GetTrackBounds().x0) << c.margin;
        Ended(120, 110);
        // Placing the knob from the value must give the same start as the touch did.
        slider.UpdateKnob();
        EXPECT_EQ(slider.GetKnobX(), slider.GetTrackBounds().x0) << c.margin;
    }
}

} // namespace
