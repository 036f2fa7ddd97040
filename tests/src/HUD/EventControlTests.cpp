#include "ControlEventLog.h"
#include "HUD/CControlScheme.h"
#include "HUD/CEventButton.h"
#include "HUD/CGameTiltProcessor.h"
#include "HUD/CLookArea.h"
#include "HUD/CMotionAimSource.h"
#include "HUD/CMovementButton.h"
#include "HUD/CTiltAimSource.h"
#include "HUD/CTiltMoveSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<int32_t> FramesOf(const std::vector<RecordingSprite::SPaint>& paints) {
    std::vector<int32_t> frames;
    for (const RecordingSprite::SPaint& paint : paints) {
        frames.push_back(paint.frame);
    }
    return frames;
}

// The touch rectangle is the frame's, narrowed or widened symmetrically to the touch size; a half pixel is
// truncated toward zero.
TEST_F(ControlTest, TheEventButtonFitsItsTouchRectangleToTheTouchSize) {
    struct SCase {
        int32_t pressId;
        int32_t frameWidth;
        int32_t touchWidth;
        int32_t touchHeight;
        CTouchZone::Rect rect;
    };
    // Frames start at the position: 0 and 2 are frameWidth x 60, 31 and 32 are 80 x 70.
    for (const SCase& c : {SCase{29, 60, -1, -1, {100, 50, 160, 110}}, SCase{29, 60, 61, -1, {100, 50, 160, 110}},
                           SCase{29, 58, 60, -1, {99, 50, 159, 110}}, SCase{29, 60, 50, 40, {105, 60, 155, 100}},
                           SCase{29, 60, 45, -1, {107, 50, 153, 110}}, SCase{31, 60, -1, -1, {100, 50, 180, 120}},
                           SCase{31, 60, 60, 60, {110, 55, 170, 115}}}) {
        LoadSheet("controls.bsprite", c.frameWidth);
        CEventButton button(100, 50, c.pressId, c.pressId + 1);
        button.SetTouchSize(c.touchWidth, c.touchHeight);
        const CTouchZone::Rect& rect = button.GetTouchRect();
        EXPECT_EQ(rect.x0, c.rect.x0) << c.pressId << " " << c.frameWidth << " " << c.touchWidth;
        EXPECT_EQ(rect.x1, c.rect.x1) << c.pressId << " " << c.frameWidth << " " << c.touchWidth;
        EXPECT_EQ(rect.y0, c.rect.y0) << c.pressId << " " << c.touchHeight;
        EXPECT_EQ(rect.y1, c.rect.y1) << c.pressId << " " << c.touchHeight;
    }
}

TEST_F(ControlTest, TheEventButtonPaintsTheFramesOfItsIds) {
    struct SCase {
        int32_t pressId;
        int32_t idle;
        int32_t pressed;
    };
    for (const SCase& c : {SCase{29, 0, 2}, SCase{31, 31, 32}}) {
        RecordingSprite& painted = LoadSheet();
        CEventButton button(100, 50, c.pressId, c.pressId + 1);
        button.SetDrawOffsets(3, 4);
        RecordingSprite::PaintScope scope;
        button.Paint(200);
        Began(110, 60);
        button.Paint(200);
        button.SetVisible(false);
        button.Paint(200);
        const std::vector<RecordingSprite::SPaint> paints = painted.Paints();
        EXPECT_THAT(FramesOf(paints), ElementsAre(c.idle, c.pressed)) << c.pressId;
        ASSERT_EQ(paints.size(), 2u);
        EXPECT_EQ(paints[0].x, 103);
        EXPECT_EQ(paints[0].y, 54);
        EXPECT_EQ(paints[0].alpha, 200);
        Ended(110, 60);
    }
}

// The pressing finger's slide turns the view by each move's way from the one before; others are ignored.
TEST_F(ControlTest, TheEventButtonPostsPressDeltasAndRelease) {
    CEventButton fire(100, 50, 29, 30);
    Began(110, 60);
    Moved(115, 57);
    Moved(117, 59);
    Began(130, 70, &otherFinger);
    Moved(10, 10, &otherFinger);
    Ended(10, 10, &otherFinger);
    Ended(117, 59);
    EXPECT_THAT(Delivered(), ElementsAre("29", "11 5 -3", "11 2 2", "30"));

    // In edit mode the slide moves the button and posts nothing but the release of the press.
    fire.SetEditMode(true);
    Began(110, 60);
    Moved(115, 57);
    EXPECT_EQ(fire.GetX(), 105);
    EXPECT_EQ(fire.GetY(), 47);
    EXPECT_THAT(Delivered(), IsEmpty());
}

// A reset posts the release event also when the control was not pressed (the scheme relies on it).
TEST_F(ControlTest, ButtonsPostPressAndReleaseAndAResetReleasesAgain) {
    struct SCase {
        std::unique_ptr<CButton> button;
        const char* press;
        const char* release;
    };
    SCase cases[] = {{std::make_unique<CEventButton>(100, 100, 31, 32), "31", "32"},
                     {std::make_unique<CMoveForwardButton>(100, 100), "18", "19"},
                     {std::make_unique<CStrafeLeftButton>(100, 100), "20", "21"},
                     {std::make_unique<CStrafeRightButton>(100, 100), "22", "23"}};
    for (SCase& c : cases) {
        Began(100, 100);
        Ended(100, 100);
        c.button->Reset();
        EXPECT_THAT(Delivered(), ElementsAre(c.press, c.release, c.release)) << c.press;
        c.button->SetEnabled(false);
        Delivered();
    }
}

TEST_F(ControlTest, MovementButtonsPaintTheBaseUnderTheKnob) {
    CStrafeLeftButton strafe(100, 100);
    strafe.SetVisible(false);
    strafe.SetDrawOffsets(5, 5);
    RecordingSprite::PaintScope scope;
    strafe.Paint(90);
    Began(100, 100);
    strafe.Paint(90);
    const std::vector<RecordingSprite::SPaint> paints = sheet->Paints();
    EXPECT_THAT(FramesOf(paints), ElementsAre(10, 11, 10, 12));
    EXPECT_EQ(paints[1].x, 100);
    EXPECT_EQ(paints[1].alpha, 90);
}

// The first finger posts (0, 0) at the press, then each move's delta; a second finger is ignored throughout.
TEST_F(ControlTest, TheLookAreaFollowsItsFirstFingerOnly) {
    CLookArea look;
    EXPECT_TRUE(look.HitTest({479, 319}));
    Began(200, 100);
    Moved(205, 97);
    Began(300, 200, &otherFinger);
    Moved(310, 210, &otherFinger);
    Ended(310, 210, &otherFinger);
    Moved(207, 99);
    Ended(207, 99);
    EXPECT_THAT(Delivered(), ElementsAre("11 0 0", "11 5 -3", "11 2 2"));
    // Released, the next finger takes it.
    Began(10, 10, &otherFinger);
    EXPECT_THAT(Delivered(), ElementsAre("11 0 0"));
}

// Moving by tilt: a dead zone of 0.1 taken off every axis, the angles passed through.
TEST_F(ControlTest, TiltMovePostsOutsideTheDeadZone) {
    CTiltMoveSource tilt;
    tilt.OnSample(0.05f, 0.25f, -0.3f, 1.0f, 2.0f, 3.0f);
    tilt.OnSample(0.1f, -0.1f, 1.1f, 0.0f, 0.0f, 0.0f);
    EXPECT_THAT(Delivered(), ElementsAre("7 0 0.15 -0.2 1 2 3", "7 0 0 1 0 0 0"));
    EXPECT_FLOAT_EQ(tilt.GetLastSample()[2], 1.1f);
}

// Aiming keeps an axis until it moves by more than 0.02; the motion aim is delivered inside the sample call.
TEST_F(ControlTest, AimSourcesFilterJitter) {
    CTiltAimSource tilt;
    tilt.OnSample(0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    tilt.OnSample(0.515f, 0.53f, 0.49f, 4.0f, 5.0f, 6.0f);
    EXPECT_THAT(Delivered(), ElementsAre("8 0.5 0.5 0.5 0 0 0", "8 0.5 0.53 0.5 4 5 6"));

    CMotionAimSource motion;
    motion.OnSample(0.5f, 0.0f, 0.0f, 1.0f, 2.0f, 3.0f);
    EXPECT_THAT(log.seen, ElementsAre("57 0.5 0 0 1 2 3"));
    motion.OnSample(0.51f, 0.0f, -0.03f, 0.0f, 0.0f, 0.0f);
    EXPECT_THAT(log.seen, ElementsAre("57 0.5 0 0 1 2 3", "57 0.5 0 -0.03 0 0 0"));
    EXPECT_THAT(Delivered(), ElementsAre("57 0.5 0 0 1 2 3", "57 0.5 0 -0.03 0 0 0"));
}

// The schemes hold these controls: touches on their places post the events the player's input handler reads.
TEST_F(ControlTest, TheSchemesControlsPostTheirEvents) {
    struct SCase {
        int32_t scheme;
        int16_t x;
        int16_t y;
        std::vector<std::string> events;
    };
    // Frames of the test sheet start at the control's position.
    const std::vector<SCase> cases = {
        {0, 60, 250, {"9 0 0", "10 0 0"}},      // look stick
        {0, 420, 265, {"29", "11 10 0", "30"}}, // fire button
        {1, 60, 250, {"13 0 0", "14 0 0"}},     // move stick
        {2, 200, 100, {"33 200 100", "34 210 100"}},
        {3, 442, 255, {"18", "19"}},          // move forward
        {4, 200, 100, {"11 0 0", "11 10 0"}}, // look area
        {6, 100, 100, {"13 0 0", "13 0 0", "14 0 0"}},
    };
    for (const SCase& c : cases) {
        const auto scheme = CControlScheme::Create(c.scheme);
        Began(c.x, c.y);
        Moved(static_cast<int16_t>(c.x + 10), c.y);
        Ended(static_cast<int16_t>(c.x + 10), c.y);
        EXPECT_EQ(Delivered(), c.events) << c.scheme << " at " << c.x << "," << c.y;
    }
}

// Schemes 0, 1 and 3 take the tilt processor's samples while active: 0 moves by them, 1 and 3 aim.
TEST_F(ControlTest, TiltSchemesSteerByTiltWhileActive) {
    CGameTiltProcessor tilt;
    for (const int32_t index : {0, 1, 3}) {
        const auto scheme = CControlScheme::Create(index);
        scheme->Activate(true);
        tilt.OnAcceleration(-0.25f, 0.0f, 0.0f); // the processor turns the axes round
        scheme->Activate(false);
        tilt.OnAcceleration(-0.5f, 0.0f, 0.0f);
        // Switching off also releases the scheme's buttons; the tilt events are these.
        std::vector<std::string> tilts;
        for (const std::string& line : Delivered()) {
            if (line[0] == '7' || line[0] == '8') {
                tilts.push_back(line.substr(0, 8));
            }
        }
        EXPECT_THAT(tilts, ElementsAre(index == 0 ? "7 0.15 0" : "8 0.25 0")) << index;
    }
}

} // namespace
