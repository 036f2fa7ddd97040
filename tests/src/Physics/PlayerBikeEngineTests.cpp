// The hover-bike's engine speed and gears, and the motion layers' gains and pitches.
#include "Physics/CPlayerBikeEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr float kMaxSpeed = 1.0f;
constexpr int kBikeFrameMs = 33;

TEST(PlayerBikeEngine, FromRestTheFirstGearClimbsShiftsAtItsTopAndSettlesOnTheNextGearsBase) {
    CPlayerBikeEngine engine;
    engine.Start();
    ASSERT_EQ(engine.GetRpm(), 850);
    std::vector<int32_t> rpms;
    int32_t previous = engine.GetRpm();
    // The climb must end by itself in a shift. The cap of 200 recorded frames, about 6.6 seconds,
    // keeps an engine that does not shift from hanging the test.
    while (engine.GetGear() == 0) {
        engine.Update(kMaxSpeed, 0.0f, kMaxSpeed, kBikeFrameMs);
        if (engine.GetGear() == 0) {
            EXPECT_GT(engine.GetRpm(), previous) << "the rpm climbs in the first gear";
            EXPECT_LT(engine.GetRpm(), 2690);
        }
        previous = engine.GetRpm();
        ASSERT_LT(rpms.size(), 200u);
        rpms.push_back(previous);
    }
    // The shifting frame already reports the new gear but still the old gear's top rpm; the fall
    // only starts with the next Update.
    EXPECT_EQ(engine.GetRpm(), 2689);
    EXPECT_EQ(engine.GetGear(), 1);
    EXPECT_TRUE(engine.IsShifting());
    // After the shift the rpm falls quickly to the second gear's base, then climbs again.
    int frames = 0;
    while (engine.IsShifting() && frames++ < 100) {
        engine.Update(kMaxSpeed, 0.0f, kMaxSpeed, kBikeFrameMs);
        // The frame that ends the shift is left out of the falling check: it has to land exactly
        // on 2089, which is checked after the loop.
        if (engine.IsShifting()) {
            EXPECT_LT(engine.GetRpm(), previous);
        }
        previous = engine.GetRpm();
    }
    EXPECT_EQ(engine.GetRpm(), 2089);
    EXPECT_LT(frames, 100);
    engine.Update(kMaxSpeed, 0.0f, kMaxSpeed, kBikeFrameMs);
    EXPECT_GT(engine.GetRpm(), 2089);
    EXPECT_EQ(engine.GetGear(), 1);
}

TEST(PlayerBikeEngine, TheTopGearsLimiterDropsToASeededValueAndClimbsAgain) {
    std::vector<int32_t> drops[2];
    for (std::vector<int32_t>& run : drops) {
        CPlayerBikeEngine engine;
        engine.SeedLimiter(7);
        engine.SetState(10300, 4, true, false);
        // A last speed equal to the one passed in keeps the first frame from counting as a loss of
        // speed, which could take the throttle off.
        engine.SetLastSpeed(kMaxSpeed);
        int32_t previous = engine.GetRpm();
        for (int frame = 0; frame < 300 && run.size() < 3; ++frame) {
            engine.Update(kMaxSpeed, 0.0f, kMaxSpeed, kBikeFrameMs);
            ASSERT_LE(engine.GetRpm(), 10500);
            // A drop shows as an rpm below the previous frame's. The drawn value lies from 10000
            // to 10499, so the engine lands under 10500 and has room to climb.
            if (engine.GetRpm() < previous) {
                run.push_back(engine.GetRpm());
                EXPECT_GE(engine.GetRpm(), 10000);
                EXPECT_LE(engine.GetRpm(), 10499);
            }
            EXPECT_EQ(engine.GetGear(), 4);
            EXPECT_FALSE(engine.IsShifting());
            previous = engine.GetRpm();
        }
        // Without this count, two runs that had no drops would compare as equal.
        EXPECT_EQ(run.size(), 3u) << "each time the rpm reaches 10501 it drops and climbs again";
    }
    EXPECT_EQ(drops[0], drops[1]) << "the same seed draws the same values";
}

// Steering 0.4 closes the throttle, and the rpm sinks towards 4184.1, which is 0.9 x 4649. The
// target lies below the shift point, so 4649 is reached on the way. Gear 4 goes straight to gear 2
// without stopping in 3: the loop ends at the first change of gear.
TEST(PlayerBikeEngine, HardSteeringInTheHighGearsTakesTheThrottleOffAndShiftsDown) {
    for (const int32_t gear : {3, 4}) {
        CPlayerBikeEngine engine;
        engine.SetState(5000, gear, true, false);
        engine.SetLastSpeed(kMaxSpeed);
        engine.Update(kMaxSpeed, 0.4f, kMaxSpeed, kBikeFrameMs);
        EXPECT_FALSE(engine.IsThrottleOn()) << gear;
        EXPECT_LT(engine.GetRpm(), 5000) << "it sinks towards 4184.1";
        int frames = 0;
        while (engine.GetGear() == gear && frames++ < 200) {
            EXPECT_GT(engine.GetRpm(), 4648);
            engine.Update(kMaxSpeed, 0.4f, kMaxSpeed, kBikeFrameMs);
        }
        EXPECT_EQ(engine.GetGear(), 2) << gear;
        EXPECT_EQ(engine.GetRpm(), 4649) << gear;
        EXPECT_TRUE(engine.IsShifting());
    }
}

TEST(PlayerBikeEngine, MediumSteeringCutsOnlyHighRpmAndOverSpeedPullsAgain) {
    struct Case {
        int32_t rpm;
        float steer;
        float lastSpeed;
        float speed;
        bool throttleOn;
    };
    const Case cases[] = {
        {6376, 0.3f, kMaxSpeed, kMaxSpeed, false},               // 0.25 < |steer| <= 0.35 from 6376 rpm
        {6375, 0.3f, kMaxSpeed, kMaxSpeed, true},                // below it the throttle stays on
        {4596, -0.4f, kMaxSpeed, kMaxSpeed, false},              // harder than 0.35 from 4596 rpm
        {4595, -0.4f, kMaxSpeed, kMaxSpeed, true},               //
        {5000, 0.0f, kMaxSpeed, 0.5f, false},                    // a falling speed coasts
        {5431, 0.0f, kMaxSpeed + 0.5f, kMaxSpeed + 0.1f, true},  // falling, but above the maximum: pulls
        {5432, 0.0f, kMaxSpeed + 0.5f, kMaxSpeed + 0.1f, false}, // up to 5431 rpm only
    };
    for (const Case& c : cases) {
        CPlayerBikeEngine engine;
        engine.SetState(c.rpm, 2, true, false);
        engine.SetLastSpeed(c.lastSpeed);
        // With no time elapsed, the throttle is chosen on exactly the rpm of the row. Only the
        // size of the steering matters: -0.4 counts as 0.4.
        engine.Update(c.speed, c.steer, kMaxSpeed, 0);
        EXPECT_EQ(engine.IsThrottleOn(), c.throttleOn) << c.rpm << " " << c.steer;
    }
}

// Above 10500 the excess is taken off instead of added before the scaling: 10600 gives (10500 -
// 100) x 0.8 = 8320.
TEST(PlayerBikeEngine, TheCommandHearsEightTenthsOfTheRpmMirroredAtTheLimit) {
    const std::pair<int32_t, int32_t> cases[] = {{850, 680}, {5000, 4000}, {10500, 8400}, {10600, 8320}};
    for (const auto& [rpm, heard] : cases) {
        CPlayerBikeEngine engine;
        engine.SetState(rpm, 4, true, false);
        EXPECT_EQ(engine.GetCommandRpm(), heard) << rpm;
    }
}

// Each layer has its own base rpm for the pitch, 10500, 6000, 3500 and 9000, and the pitch is not
// held at 1: 8000 / 6000 is about 1.33. The gains scale with g. Layer 0 falls from full to a
// quarter between 10000 and 10001; layer 1 is silent at 3760 and full by 5380.
TEST(PlayerBikeEngine, MotionLayerGainsAndPitchesFollowTheRpm) {
    constexpr float g = 0.5f;
    struct Case {
        int32_t layer;
        int32_t rpm;
        float gain;
        float pitch;
    };
    const Case cases[] = {
        {0, 750, g * 0.5f, 750.0f / 10500.0f},
        {0, 10000, g, 10000.0f / 10500.0f},
        {0, 10001, 0.25f * g, 10001.0f / 10500.0f},
        {1, 3760, 0.0f, 3760.0f / 6000.0f},
        {1, 5380, g, 5380.0f / 6000.0f},
        {1, 8000, g, 8000.0f / 6000.0f},
        {2, 2690, g * 0.5f, 2690.0f / 3500.0f},
        {2, 5381, 0.0f, 5381.0f / 3500.0f},
        {3, 4500, g * 0.5f, 0.5f},
        {3, 10000, g, 10000.0f / 9000.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CPlayerBikeEngine::MotionLayerGain(c.layer, c.rpm, g), c.gain, 1e-6f) << c.layer << " " << c.rpm;
        EXPECT_NEAR(CPlayerBikeEngine::MotionLayerPitch(c.layer, c.rpm), c.pitch, 1e-6f) << c.layer << " " << c.rpm;
    }
}

} // namespace
