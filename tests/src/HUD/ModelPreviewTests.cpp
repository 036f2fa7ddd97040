// The model preview's turning: by finger inside its rectangle, a flick on release, the hold after a release
// without a flick, and the slowing back to the slow turn in the direction of the last drag step.
#include "HUD/CModelPreview.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The preview over 100..300 x 50..250, whose frames last what the test says.
class TimedPreview : public CModelPreview {
public:
    // The template id -1 gives the preview no model, so the turning is tested without one.
    TimedPreview() : CModelPreview(Rect{100, 50, 300, 250}, -1) {}
    // Replaces the frame time, so the preview's time passes by the length a test gives to Run().
    int32_t GetFrameTime() const override { return frameMs; }
    // Frames of the given length until ms have passed.
    void Run(int32_t ms, int32_t step = 10) {
        // Whole frames are run, so a time that is no multiple of step is exceeded: Run(25) makes
        // three frames of 10 ms.
        frameMs = step;
        for (int32_t passed = 0; passed < ms; passed += step) {
            Update();
        }
    }
    int32_t frameMs = 0;
};

// The events pass its address, the same one from began to ended, so they belong to one finger; its
// value plays no part.
constexpr int kFinger = 0;

TEST(ModelPreviewTest, ADragInsideTurnsByItsPixelsAndTheReleaseFlicksWithTheLastStep) {
    TimedPreview preview;
    EXPECT_EQ(preview.GetModel(), nullptr) << "no template, no model";
    EXPECT_EQ(preview.GetTemplateId(), -1);
    preview.OnTouchBegan({150, 100}, &kFinger);
    EXPECT_EQ(preview.GetState(), CModelPreview::STATE_DRAGGING);
    preview.OnTouchMoved({180, 100}, &kFinger);
    EXPECT_FLOAT_EQ(preview.GetAngle(), 30.0f);
    EXPECT_EQ(preview.GetTurnDirection(), 1);
    preview.OnTouchMoved({210, 100}, &kFinger);
    // The flick comes from the last step alone, 210 to 240. The whole drag of 90 px would give 1.8
    // and be cut to the limit of 0.72.
    preview.OnTouchEnded({240, 100}, &kFinger);
    EXPECT_FLOAT_EQ(preview.GetSpinSpeed(), 0.6f) << "30 px / 50";
    EXPECT_EQ(preview.GetState(), CModelPreview::STATE_RELEASED);
    EXPECT_FALSE(preview.IsDragging());
    preview.OnTouchBegan({150, 100}, &kFinger);
    EXPECT_FALSE(preview.IsDragging()) << "a touch in the frame of the release is ignored";
    // The released state lasts until the next update; one frame brings the preview back to idle.
    preview.Run(10);
    EXPECT_EQ(preview.GetState(), CModelPreview::STATE_IDLE);
}

TEST(ModelPreviewTest, FlicksAreLimitedAndEndWhereTheFingerLeavesTheRectangle) {
    struct SCase {
        const char* name;
        int16_t from;
        int16_t to;
        bool moveOut;
        float spin;
    };
    const SCase cases[] = {
        {"-100 px", 280, 180, false, -0.72f},
        {"+100 px", 120, 220, false, 0.72f},
        {"out at the right", 280, 330, true, 0.72f},
        {"out at the left after 40 px", 130, 90, true, -0.72f},
    };
    for (const SCase& c : cases) {
        TimedPreview preview;
        preview.OnTouchBegan({c.from, 100}, &kFinger);
        // Moving past an edge, 300 at the right or 100 at the left, counts as a release without
        // OnTouchEnded. All four steps exceed the limit: 40 px / 50 is 0.8, cut to 0.72.
        if (c.moveOut) {
            preview.OnTouchMoved({c.to, 100}, &kFinger);
        } else {
            preview.OnTouchEnded({c.to, 100}, &kFinger);
        }
        EXPECT_FLOAT_EQ(preview.GetSpinSpeed(), c.spin) << c.name;
        EXPECT_EQ(preview.GetState(), CModelPreview::STATE_RELEASED) << c.name;
        EXPECT_FALSE(preview.IsDragging()) << c.name;
    }
}

TEST(ModelPreviewTest, ASmallLastStepHoldsTwoSecondsThenTurnsSlowlyInTheLastDirection) {
    TimedPreview preview;
    preview.OnTouchBegan({200, 100}, &kFinger);
    preview.OnTouchMoved({150, 100}, &kFinger);
    EXPECT_EQ(preview.GetTurnDirection(), -1);
    // The step of 2 px to the right is too small to flick, and it doesn't change the direction
    // either: the slow turn after the hold still runs to the left.
    preview.OnTouchEnded({152, 100}, &kFinger);
    EXPECT_FLOAT_EQ(preview.GetSpinSpeed(), 0.0f);
    EXPECT_EQ(preview.GetPauseMs(), CModelPreview::kHoldAfterReleaseMs);
    const float held = preview.GetAngle();
    preview.Run(1990);
    EXPECT_FLOAT_EQ(preview.GetAngle(), held) << "still while the hold lasts";
    preview.Run(10);
    EXPECT_FLOAT_EQ(preview.GetSpinSpeed(), -CModelPreview::kSlowTurn);
    preview.Run(1000);
    // The frame that ends the hold already turns, so 10 ms are added to the 1,000: 1,010 ms at
    // 0.02 per ms are 20.2.
    EXPECT_NEAR(preview.GetAngle(), held - 0.02f * 1010.0f, 0.01f);
}

TEST(ModelPreviewTest, AFullFlickSlowsToTheSlowTurnIn700Ms) {
    TimedPreview preview;
    preview.OnTouchBegan({120, 100}, &kFinger);
    preview.OnTouchEnded({220, 100}, &kFinger);
    ASSERT_FLOAT_EQ(preview.GetSpinSpeed(), CModelPreview::kMaxSpin);
    // From 0.72 to 0.02 in 700 ms is 0.001 per ms on average; a steady slowing leaves 0.03 after
    // 690 ms, above the 0.025 asked for here.
    preview.Run(690);
    EXPECT_GT(preview.GetSpinSpeed(), CModelPreview::kSlowTurn + 0.005f);
    // This ends at 710 ms, past the slowing, so the speed must stop at the slow turn and not fall
    // on towards zero.
    preview.Run(20);
    EXPECT_NEAR(preview.GetSpinSpeed(), CModelPreview::kSlowTurn, 1e-4f);
    const float angle = preview.GetAngle();
    preview.Run(100);
    EXPECT_NEAR(preview.GetAngle(), angle + 2.0f, 1e-3f);
}

// A drag that ends outside the rectangle or is cancelled gives the turn back to the control.
TEST(ModelPreviewTest, ADragEndedOutsideOrCancelledLetsTheTurnResume) {
    for (const bool cancelled : {false, true}) {
        TimedPreview preview;
        preview.OnTouchBegan({200, 100}, &kFinger);
        preview.OnTouchMoved({220, 100}, &kFinger);
        if (cancelled) {
            preview.OnTouchCancelled({220, 100}, &kFinger);
        } else {
            // Although this last step is 180 px long, an end outside the rectangle gives no flick,
            // unlike a move across the edge: the state goes straight to idle.
            preview.OnTouchEnded({400, 100}, &kFinger);
        }
        EXPECT_FALSE(preview.IsDragging()) << cancelled;
        EXPECT_EQ(preview.GetState(), CModelPreview::STATE_IDLE) << cancelled;
        const float angle = preview.GetAngle();
        preview.Run(100);
        // The slow turn starts at once, without the two seconds' hold: 100 ms at 0.02 are 2, to
        // the right like the drag.
        EXPECT_NEAR(preview.GetAngle(), angle + 2.0f, 1e-3f) << cancelled;
        preview.OnTouchMoved({260, 100}, &kFinger);
        EXPECT_NEAR(preview.GetAngle(), angle + 2.0f, 1e-3f) << "a stray move turns nothing: " << cancelled;
    }
}

} // namespace
