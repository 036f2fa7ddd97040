#include "ControlEventLog.h"
#include "HUD/CDoubleTapStick.h"
#include "HUD/CFloatingStick.h"
#include "HUD/CVirtualStick.h"

#include "GameThread/GameTime.h"
#include "platform/app/RunLoopClock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class StickTest : public ControlTest {
public:
    void SetUp() override {
        platform::app::RunLoopClock::useVirtualTime(100.0);
        ResetTimeMs();
        GetTimeMs();
        ControlTest::SetUp();
        game->SetLastFrameTime(GetTimeMs());
    }
    void TearDown() override {
        ControlTest::TearDown();
        platform::app::RunLoopClock::useSystemTime();
        ResetTimeMs();
    }
    // Runs game frames over that many milliseconds (a frame covers at most 100).
    void RunGameMs(int32_t ms) {
        while (ms > 0) {
            const int32_t step = std::min(ms, 100);
            platform::app::RunLoopClock::advance(step / 1000.0);
            game->UpdateFrame();
            ms -= step;
        }
    }
    static void AdvanceRealMs(int32_t ms) { platform::app::RunLoopClock::advance(ms / 1000.0); }
    static void Paint(CButton& stick) {
        RecordingSprite::PaintScope scope;
        stick.Paint(255);
    }
    // The events of those ids only.
    static std::vector<std::string> Only(const std::vector<std::string>& seen, std::vector<std::string> ids) {
        std::vector<std::string> kept;
        for (const std::string& line : seen) {
            if (std::find(ids.begin(), ids.end(), line.substr(0, line.find(' '))) != ids.end()) {
                kept.push_back(line);
            }
        }
        return kept;
    }
};

// The output follows the knob the last paint placed: at most 40 pixels out along the drag, in whole pixels.
TEST_F(StickTest, MovesPostTheKnobOfTheLastPaint) {
    struct SCase {
        int16_t dx;
        int16_t dy;
        bool painted;
        const char* after;
    };
    for (const SCase& c :
         {SCase{100, 0, true, "9 1 0"}, SCase{20, 0, true, "9 0.5 0"}, SCase{30, 40, true, "9 0.6 0.8"},
          SCase{-30, -40, true, "9 -0.6 -0.8"}, SCase{0, -7, true, "9 0 -0.175"}, SCase{100, 0, false, "9 0 0"}}) {
        CVirtualStick stick(100, 150);
        Began(100, 150);
        Moved(static_cast<int16_t>(100 + c.dx), static_cast<int16_t>(150 + c.dy));
        if (c.painted) {
            Paint(stick);
        }
        Moved(static_cast<int16_t>(100 + c.dx), static_cast<int16_t>(150 + c.dy));
        Ended(0, 0);
        EXPECT_THAT(Delivered(), ElementsAre("9 0 0", c.after, "10 0 0")) << c.dx << "," << c.dy;
    }
}

// An axis switched off zeroes its drag at once and on every move until it is switched on again: the stick's moves
// carry 0 across meanwhile.
TEST_F(StickTest, AnAxisSwitchedOffReadsZeroUntilSwitchedOn) {
    CVirtualStick stick(100, 150);
    Began(100, 150);
    Moved(130, 110);
    EXPECT_EQ(stick.GetDrag().x, 30);
    stick.SetAxes(1, false);
    EXPECT_EQ(stick.GetDrag().x, 0) << "at once";
    EXPECT_EQ(stick.GetDrag().y, -40);
    EXPECT_EQ(stick.GetAxisMask(), 2u);
    for (const int16_t x : {140, 60}) {
        Paint(stick);
        Moved(x, 110);
        EXPECT_EQ(stick.GetDrag().x, 0) << x;
    }
    stick.SetAxes(1, true);
    Moved(130, 110);
    EXPECT_EQ(stick.GetDrag().x, 30);
    Paint(stick);
    Moved(130, 110);
    Ended(130, 110);
    EXPECT_THAT(Delivered(), ElementsAre("9 0 0", "9 0 -1", "9 0 -1", "9 0 -1", "9 0.6 -0.8", "10 0 0"));
}

TEST_F(StickTest, PaintsItsBaseAndTheKnobAtRestOrWhereItWasPlaced) {
    CVirtualStick stick(100, 150);
    Paint(stick);
    Began(100, 150);
    Moved(200, 150);
    Paint(stick);
    std::vector<std::pair<int32_t, int32_t>> frames;
    for (const RecordingSprite::SPaint& paint : sheet->Paints()) {
        frames.emplace_back(paint.frame, paint.x);
    }
    EXPECT_THAT(frames, ElementsAre(std::pair(10, 100), std::pair(11, 100), std::pair(10, 100), std::pair(12, 140)));
}

// The circle's radius is half the base frame's width (50): the edge itself misses. Other fingers never take over.
TEST_F(StickTest, APressHitsOnlyStrictlyInsideTheCircleAndOnlyItsFingerSteers) {
    CVirtualStick stick(100, 150);
    EXPECT_TRUE(stick.HitTest({149, 150}));
    EXPECT_FALSE(stick.HitTest({150, 150}));
    EXPECT_FALSE(stick.HitTest({130, 190})); // 50 away on the diagonal
    EXPECT_TRUE(stick.HitTest({129, 189}));
    Began(150, 150);
    EXPECT_FALSE(stick.IsPressed());

    Began(100, 150);
    Began(110, 150, &otherFinger);
    Moved(120, 150, &otherFinger);
    Ended(120, 150, &otherFinger);
    EXPECT_TRUE(stick.IsPressed());
    EXPECT_THAT(Delivered(), IsEmpty());
}

// In edit mode the drag moves the stick and its touch rectangle and posts nothing.
TEST_F(StickTest, EditModeMovesTheStick) {
    CVirtualStick stick(100, 150);
    stick.SetEditMode(true);
    Began(100, 150);
    Moved(110, 145);
    Ended(115, 145);
    EXPECT_EQ(stick.GetX(), 115);
    EXPECT_EQ(stick.GetY(), 145);
    EXPECT_EQ(stick.GetTouchRect().x0, 115);
    EXPECT_THAT(Delivered(), IsEmpty());
}

// Two presses less than 200 game milliseconds apart and a release less than 200 after the second.
TEST_F(StickTest, ADoubleTapNeedsBothGapsBelowTwoHundredMilliseconds) {
    struct SCase {
        int32_t between;
        int32_t held;
        bool doubleTap;
    };
    for (const SCase& c : {SCase{199, 199, true}, SCase{200, 199, false}, SCase{199, 200, false}, SCase{10, 0, true}}) {
        CDoubleTapStick stick(100, 150);
        RunGameMs(1000);
        Began(100, 150);
        Ended(100, 150);
        RunGameMs(c.between);
        Began(100, 150);
        RunGameMs(c.held);
        Ended(100, 150);
        const std::vector<std::string> taps = Only(Delivered(), {"15"});
        EXPECT_EQ(taps.size(), c.doubleTap ? 1u : 0u) << c.between << " " << c.held;
    }
}

TEST_F(StickTest, TheDoubleTapStickPostsItsOwnIds) {
    CDoubleTapStick stick(100, 150);
    Began(100, 150);
    Moved(120, 150);
    Paint(stick);
    Moved(120, 150);
    Ended(120, 150);
    EXPECT_THAT(Delivered(), ElementsAre("13 0 0", "13 0.5 0", "14 0 0"));
}

class FlickTest : public StickTest {
public:
    // Moves the finger to the drag y, the real clock run on by the milliseconds first.
    void RiseTo(int16_t dragY, int32_t afterMs = 20) {
        AdvanceRealMs(afterMs);
        Moved(100, static_cast<int16_t>(200 + dragY));
    }
    std::vector<std::string> Flicks() { return Only(Delivered(), {"16", "17"}); }
};

// Four samples of 20 ms rising 30 pixels each from 60 above the press point: more than 100 pixels in 80 ms.
TEST_F(FlickTest, AQuickRiseArmsAndComingBackDisarms) {
    CDoubleTapStick stick(100, 200);
    Began(100, 200);
    RiseTo(-60, 1000);
    for (const int16_t y : {-90, -120, -150}) {
        RiseTo(y);
    }
    EXPECT_THAT(Flicks(), IsEmpty());
    RiseTo(-180);
    EXPECT_THAT(Flicks(), ElementsAre("16"));
    EXPECT_TRUE(stick.GetFlick().IsArmed());
    EXPECT_THAT(stick.GetFlick().GetSamples(), IsEmpty());
    RiseTo(-250);
    RiseTo(-53);
    EXPECT_THAT(Flicks(), IsEmpty());
    RiseTo(-52);
    EXPECT_THAT(Flicks(), ElementsAre("17"));
    EXPECT_FALSE(stick.GetFlick().IsArmed());
}

// The same rise taking 200 ms is no flick; a release while armed ends the flick.
TEST_F(FlickTest, ASlowRiseIsNoFlickAndAReleaseEndsOne) {
    CFloatingStick slow;
    Began(100, 200);
    RiseTo(-60, 1000);
    for (const int16_t y : {-90, -120, -150, -180}) {
        RiseTo(y, 50);
    }
    EXPECT_THAT(Flicks(), IsEmpty());
    Ended(100, 20);
    Delivered();

    Began(100, 200);
    RiseTo(-60, 1000);
    for (const int16_t y : {-90, -120, -150, -180}) {
        RiseTo(y);
    }
    Ended(100, 20);
    EXPECT_THAT(Only(Delivered(), {"14", "16", "17"}), ElementsAre("16", "14 0 0", "17"));
}

// A finger sliding sideways above the press point for long keeps the samples few, and a flick still counts.
TEST_F(FlickTest, SidewaysSlidingKeepsTheSamplesCapped) {
    CDoubleTapStick stick(100, 200);
    Began(100, 200);
    for (int move = 0; move < 10000; ++move) {
        Moved(static_cast<int16_t>(90 + move % 20), 140);
        if (move % 100 == 0) {
            AdvanceRealMs(1);
        }
    }
    EXPECT_LE(stick.GetFlick().GetSamples().size(), CFlickDetector::kMaxSamples);
    Delivered();
    for (const int16_t y : {-90, -120, -150, -180}) {
        RiseTo(y);
    }
    EXPECT_THAT(Flicks(), ElementsAre("16"));
}

// On 480 x 320 the stick answers presses in the left two fifths (x up to 192) and jumps to the thumb.
TEST_F(StickTest, TheFloatingStickAppearsUnderTheThumbAndFadesWhereItWas) {
    CFloatingStick stick;
    EXPECT_EQ(stick.GetX(), 60);
    EXPECT_EQ(stick.GetY(), 250);
    EXPECT_TRUE(stick.HitTest({192, 319}));
    EXPECT_FALSE(stick.HitTest({193, 100}));
    Began(193, 100);
    EXPECT_FALSE(stick.IsPressed());

    Began(100, 200);
    EXPECT_EQ(stick.GetX(), 100);
    EXPECT_EQ(stick.GetY(), 200);
    EXPECT_TRUE(stick.IsShown());
    Moved(100, 220);
    RunGameMs(100);
    Paint(stick);
    Moved(100, 220);
    std::vector<int32_t> opacity;
    for (int frame = 0; frame < 2; ++frame) {
        RunGameMs(100);
        Paint(stick);
        opacity.push_back(stick.GetOpacity());
    }
    Ended(100, 220);
    for (int frame = 0; frame < 3; ++frame) {
        RunGameMs(100);
        Paint(stick);
        opacity.push_back(stick.GetOpacity());
    }
    EXPECT_THAT(opacity, ElementsAre(200, 255, 155, 55, 0));
    EXPECT_THAT(Delivered(), ElementsAre("13 0 0", "13 0 0", "13 0 0.5", "14 0 0"));
    EXPECT_EQ(stick.GetX(), 100);
    EXPECT_EQ(stick.GetY(), 200);
    EXPECT_EQ(sheet->Paints().back().x, 100);
    // Released, it answers the whole activation area again.
    EXPECT_TRUE(stick.HitTest({5, 5}));

    stick.Reset();
    EXPECT_EQ(stick.GetX(), 60);
    EXPECT_EQ(stick.GetY(), 250);
    EXPECT_EQ(stick.GetOpacity(), 0);
}

TEST_F(StickTest, MovingTheFloatingStickMovesItsActivationArea) {
    CFloatingStick stick;
    stick.SetTouchRect({240, 0, 479, 319});
    EXPECT_FALSE(stick.HitTest({100, 100}));
    Began(300, 100);
    Ended(300, 100);
    EXPECT_EQ(stick.GetActivationRect().x0, 240);
    EXPECT_TRUE(stick.HitTest({250, 10}));
    EXPECT_THAT(Delivered(), ElementsAre("13 0 0", "14 0 0"));
}

} // namespace
