// The jeep's simulated engine speed: how it rises and falls with the road speed and the player's throttle, the
// bands without gears, shifting through the gears, and the sounded speed following without overshooting.
#include "Physics/CVehicleCarEngineSound.h"

#include "Objects/Records/CComponentVehicleCar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Feeds hand-made frames to the engine sound's Simulate and checks the numbers that come out, with
// no audio involved. A frame first moves the target speed and the gear, then the sounded speed
// takes a limited step toward that target. The table test seeds target and gear on a fresh engine
// and runs a single frame, so a row shows one rule by itself. The second test keeps one engine
// over many frames to check the limited step. The expected values are worked out for a 33 ms frame
// and change with it.
constexpr int32_t kJeepFrameMs = 33;

CVehicleCarEngineSound::SFrame JeepPlayerFrame(float speed, float throttle, bool multiplayer = false) {
    CVehicleCarEngineSound::SFrame frame;
    frame.speedKmH = speed;
    frame.throttle = throttle;
    frame.frameMs = kJeepFrameMs;
    frame.playerDriven = true;
    frame.multiplayer = multiplayer;
    return frame;
}

CContainerGear_ JeepGear(int32_t start, int32_t top, int32_t rise) {
    CContainerGear_ gear;
    gear.startRpm = start;
    gear.topRpm = top;
    gear.rpmRise = rise;
    return gear;
}

TEST(VehicleCarEngineSpeedTest, TheTargetFollowsSpeedThrottleBandsAndGears) {
    const std::vector<CContainerGear_> none;
    const std::vector<CContainerGear_> two = {JeepGear(750, 2000, 1000), JeepGear(1500, 3000, 500)};
    struct Case {
        const char* what;
        CVehicleCarEngineSound::SFrame frame;
        // Points at one of the two lists above, which therefore have to outlive the table.
        const std::vector<CContainerGear_>* gears;
        int32_t targetBefore;
        int32_t gearBefore;
        int32_t target;
        int32_t gear;
    };
    // With gears the step is rpmRise x 33 / 1000: gear 1 rises 33 a frame, so 1990 gives 2023,
    // passes its top of 2000 and lands on gear 2's start of 1500. In the last row the fall of 33
    // is gear 1's step, not gear 2's 16, which shows that the gear is reset before the step is
    // taken.
    const Case cases[] = {
        // Below 20 km/h outside a session the player's engine pulls even with no throttle.
        {"slow: jumps to 50 x speed + 750", JeepPlayerFrame(10.0f, 0.0f), &none, 0, 1, 1250, 1},
        {"slow: else falls by 10 x the frame", JeepPlayerFrame(10.0f, 1.0f), &none, 2000, 1, 2000 - 330, 1},
        {"slow: never below 750", JeepPlayerFrame(10.0f, 1.0f), &none, 800, 1, 750, 1},
        {"slow, reversing: the speed's size counts", JeepPlayerFrame(-10.0f, 1.0f), &none, 0, 1, 1250, 1},
        {"no gears: the band rise up to 3000", JeepPlayerFrame(40.0f, 1.0f), &none, 2000, 1, 2047, 1},
        {"no gears: the band rise up to 4000, half throttle", JeepPlayerFrame(40.0f, -0.5f), &none, 3500, 1, 3507, 1},
        {"no gears: nothing above 5000", JeepPlayerFrame(40.0f, 1.0f), &none, 6000, 1, 6000, 1},
        {"gears: the gear's own rise", JeepPlayerFrame(40.0f, 1.0f), &two, 1000, 1, 1033, 1},
        {"gears: past the top, up to the next gear's start", JeepPlayerFrame(40.0f, 1.0f), &two, 1990, 1, 1500, 2},
        {"gears: the last gear holds at its top", JeepPlayerFrame(40.0f, 1.0f), &two, 2999, 2, 3000, 2},
        {"gears: below the start, down to the gear's top", JeepPlayerFrame(40.0f, 0.5f, true), &two, 1000, 2, 2000, 1},
        {"gears: never below gear 1", JeepPlayerFrame(40.0f, 0.5f, true), &two, 100, 1, 133, 1},
        {"session coasting in reverse: gear 1 again", JeepPlayerFrame(-40.0f, 0.0f, true), &two, 2500, 2, 2467, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVehicleCarEngineSound engine;
        engine.SetTargetRpm(c.targetBefore);
        engine.SetGear(c.gearBefore);
        engine.Simulate(c.frame, *c.gears);
        EXPECT_EQ(engine.GetTargetRpm(), c.target);
        EXPECT_EQ(engine.GetGear(), c.gear);
    }
}

TEST(VehicleCarEngineSpeedTest, TheSoundedSpeedFollowsWithoutOvershootingAndTheAIFollowsTheRoad) {
    CVehicleCarEngineSound engine;
    engine.Simulate(JeepPlayerFrame(10.0f, 1.0f), {});
    ASSERT_EQ(engine.GetTargetRpm(), 1250);
    // 1.3 x 33 is 42.9, cut to the whole number 42.
    EXPECT_EQ(engine.GetRpm(), 42) << "1.3 x 33 ms a frame";
    // The target falls back from its jump toward idle; the sounded speed follows by at most 42 a frame and
    // never passes it.
    for (int frame = 0; frame < 100; ++frame) {
        const int32_t before = engine.GetRpm();
        engine.Simulate(JeepPlayerFrame(10.0f, 1.0f), {});
        const int32_t target = engine.GetTargetRpm();
        ASSERT_LE(std::abs(engine.GetRpm() - before), 42);
        // Both sides compare with the target after the step, and equality counts as below, which
        // suits a climb that ends exactly on the target.
        ASSERT_EQ(before <= target, engine.GetRpm() <= target);
    }
    // From 42 the climb to 750 takes at least 17 frames of 42, so 100 frames leave room to settle.
    EXPECT_EQ(engine.GetRpm(), 750);

    CVehicleCarEngineSound driven;
    CVehicleCarEngineSound::SFrame ai;
    ai.speedKmH = -20.0f;
    ai.frameMs = kJeepFrameMs;
    driven.Simulate(ai, {});
    // The AI's target comes from the size of the speed, so reversing at 20 km/h gives 1450.
    EXPECT_EQ(driven.GetTargetRpm(), 20 * 35 + 750);
    ai.wrecked = true;
    driven.Simulate(ai, {});
    EXPECT_EQ(driven.GetRpm(), 0) << "a wreck's engine is still";
}

} // namespace
