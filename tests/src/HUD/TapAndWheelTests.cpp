#include "ControlEventLog.h"
#include "HUD/CTapShootArea.h"
#include "HUD/CTurnWheelZone.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The release fires from the finger's last point, not from where it landed.
TEST_F(ControlTest, TheTapAreaBracketsTheTouch) {
    CTapShootArea tap;
    EXPECT_TRUE(tap.HitTest({480, 320}));
    Began(10, 20);
    Moved(30, 40);
    Began(300, 300, &otherFinger);
    Moved(50, 60);
    Moved(400, 300, &otherFinger);
    Ended(400, 300, &otherFinger);
    Ended(50, 60);
    EXPECT_THAT(Delivered(), ElementsAre("33 10 20", "34 50 60"));
}

// A control of priority 1 over the area takes its presses alone.
TEST_F(ControlTest, AHigherPriorityButtonTakesThePressFromTheTapArea) {
    CTapShootArea tap;
    CButton button(100, 100);
    button.SetPriority(1);
    Began(100, 100);
    EXPECT_TRUE(button.IsPressed());
    EXPECT_FALSE(tap.IsPressed());
    Ended(100, 100);
    Began(200, 200);
    EXPECT_TRUE(tap.IsPressed());
    EXPECT_THAT(Delivered(), ElementsAre("33 200 200"));
}

// The angle of a point seen from the corner (480, 320), in degrees above the corner's row.
float CornerAngle(int32_t x, int32_t y) {
    return static_cast<float>(std::atan2(320.0 - y, 480.0 - x) * 180.0 / 3.14159265358979);
}

// The ring lies strictly between 75 and 195 pixels from the corner; the inner band's speed is (d - 115) / 40
// and the outer's (d - 155) / 40. Straight left holds a full left turn, straight up a full right turn.
TEST_F(ControlTest, TheTurnWheelAnswersPressesInsideItsRing) {
    struct SCase {
        int16_t x;
        int16_t y;
        std::vector<std::string> events;
    };
    const std::vector<SCase> cases = {
        {400, 320, {"9 -1 0.875"}},            // 80 left: speed -0.875
        {480, 240, {"10 0 0", "9 1 0.875"}},   // 80 up, on the corner's column
        {330, 320, {"9 -1 0"}},                // 150 left: between the bands
        {300, 320, {"9 -1 -0.625"}},           // 180 left: outer band
        {410, 320, {}},                        // 70 left: inside the ring's hole
        {480, 245, {}},                        // 75 up: on the inner edge
        {285, 320, {}},                        // 195 left: on the outer edge
        {400, 260, {"10 0 0", "12 0 -0.375"}}, // 100 away at 36.87 degrees, no step yet
    };
    // Straight from the corner lies on the screen's last row and column, which the root zone never offers:
    // the wheel is touched directly.
    for (const SCase& c : cases) {
        CTurnWheelZone wheel;
        wheel.OnTouchBegan({c.x, c.y}, &finger);
        EXPECT_EQ(wheel.IsTracking(), !c.events.empty()) << c.x << "," << c.y;
        std::vector<std::string> expected = c.events;
        if (!c.events.empty()) {
            wheel.OnTouchEnded({c.x, c.y}, &finger);
            expected.emplace_back("10 0 0");
        }
        EXPECT_EQ(Delivered(), expected) << c.x << "," << c.y;
    }
}

// Sliding along the ring turns by 0.75 times the angle change over one step, carried one step further.
TEST_F(ControlTest, SlidingAlongTheRingTurnsByTheAngleChange) {
    CTurnWheelZone wheel;
    Began(409, 249); // 45 degrees
    Moved(420, 240); // step (11, -9)
    Moved(300, 100); // outside the ring: kept, nothing posted
    Moved(300, 100);
    const std::vector<std::string> seen = Delivered();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "10 0 0");
    EXPECT_EQ(seen[2], "10 0 0");
    const float speed = (std::sqrt(10000.0f) - 115.0f) / 40.0f;
    const float turn = (CornerAngle(431, 231) - CornerAngle(420, 240)) * 0.75f;
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_EQ(std::sscanf(seen[3].c_str(), "12 %f %f", &x, &y), 2) << seen[3];
    EXPECT_NEAR(x, turn, 1e-3f);
    EXPECT_NEAR(y, speed, 1e-3f);
    EXPECT_NEAR(wheel.GetTurn(), turn, 1e-4f);
    EXPECT_TRUE(wheel.IsTracking());

    Ended(300, 100, &otherFinger);
    EXPECT_TRUE(wheel.IsTracking());
    Ended(300, 100);
    EXPECT_THAT(Delivered(), ElementsAre("10 0 0"));
    wheel.SetEnabled(false);
    Began(409, 249);
    EXPECT_FALSE(wheel.IsTracking());
    EXPECT_THAT(Delivered(), IsEmpty());
}

// The ring's sheet is loaded by nobody: the wheel draws only while the cache holds it.
TEST_F(ControlTest, TheTurnWheelPaintsItsSheetAtTheCornerWhenCached) {
    CTurnWheelZone wheel;
    RecordingSprite::PaintScope scope;
    wheel.Paint(255);
    EXPECT_THAT(sheet->Paints(), IsEmpty());
    RecordingSprite& ring = LoadSheet(CTurnWheelZone::kSheet);
    wheel.Paint(128);
    ASSERT_EQ(ring.Paints().size(), 1u);
    EXPECT_EQ(ring.Paints()[0].frame, 0);
    EXPECT_EQ(ring.Paints()[0].x, 480);
    EXPECT_EQ(ring.Paints()[0].y, 320);
    EXPECT_EQ(ring.Paints()[0].alpha, 128);
}

} // namespace
