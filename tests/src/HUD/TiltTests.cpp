/*
 * Checks how acceleration and motion samples become the values a listener receives, and which
 * listener receives them. A listener attaches itself to the processor when it is constructed, so
 * the tests declare the processor first, and a sample then reaches one listener at most. The
 * noting listeners keep each call as a row of six floats, so that a whole sample is compared at
 * once. Processors carry angles over from one sample to the next, which makes the order of the
 * calls within a test matter.
 */
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "HUD/CGameTiltProcessor.h"
#include "Sound/CMotionListener.h"
#include "HUD/CTiltListener.h"
#include "Sound/CMotionProcessor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;

constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2.0f;

class NotingTiltListener : public CTiltListener {
public:
    void OnSample(float x, float y, float z, float angleXY, float angleYZ, float angleZX) override {
        samples.push_back({x, y, z, angleXY, angleYZ, angleZX});
    }
    std::vector<std::vector<float>> samples;
};

class NotingMotionListener : public CMotionListener {
public:
    void OnSample(float x, float y, float z, float yawChange, float rollChange, float pitchChange) override {
        samples.push_back({x, y, z, yawChange, rollChange, pitchChange});
    }
    std::vector<std::vector<float>> samples;
};

// Counts the events of one id that reach it, at once or at the bus's update.
class EventCounter : public IEventRecv {
public:
    // The subscription is applied by the bus's Update, so a test runs that once before it counts.
    // The id must be one whose record is an EvAcceleration, because OnEvent casts without
    // checking.
    EventCounter(EventManager& events, int32_t eventId) { events.AddReceiver(eventId, this); }
    void OnEvent(const EventRecord* event, EventManager* /*sender*/) override {
        const auto* acceleration = static_cast<const EvAcceleration*>(event);
        // Once a record with a component other than 0 has arrived, this stays false whatever
        // follows.
        allZero = allZero && acceleration->x == 0.0f && acceleration->y == 0.0f && acceleration->z == 0.0f &&
                  acceleration->further[0] == 0.0f && acceleration->further[1] == 0.0f &&
                  acceleration->further[2] == 0.0f;
        ++count;
    }
    int count = 0;
    bool allZero = true;
};

TEST(TiltProcessorTest, TheGameProcessorNegatesAndTheAnglesKeepTheirSignNearZero) {
    CGameTiltProcessor processor;
    // The angles start at minus a quarter turn, so there is a negative sign to keep even before
    // the first sample.
    EXPECT_THAT((std::vector<float>{processor.GetAngleXY(), processor.GetAngleYZ(), processor.GetAngleZX()}),
                ElementsAre(FloatEq(-kQuarterTurn), FloatEq(-kQuarterTurn), FloatEq(-kQuarterTurn)));
    processor.OnAcceleration(0.0f, 0.0f, 1.0f);
    EXPECT_THAT((std::vector<float>{processor.GetSample()[0], processor.GetSample()[1], processor.GetSample()[2]}),
                ElementsAre(FloatEq(0.0f), FloatEq(0.0f), FloatEq(-1.0f)));
    EXPECT_FLOAT_EQ(processor.GetAngleXY(), -kQuarterTurn);
    EXPECT_FLOAT_EQ(processor.GetAngleYZ(), -kQuarterTurn);
    EXPECT_FLOAT_EQ(processor.GetAngleZX(), std::numbers::pi_v<float>);

    // The plain processor: a positive angle stays a positive quarter turn while x is within 0.000001 of 0.
    CTiltProcessor plain;
    plain.OnAcceleration(1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(plain.GetAngleXY(), kQuarterTurn / 2.0f);
    plain.OnAcceleration(0.0000005f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(plain.GetAngleXY(), kQuarterTurn);
    // With y now -1 the arctangent alone would give about minus a quarter turn; the result stays
    // positive because the sign comes from the angle before.
    plain.OnAcceleration(0.0000005f, -1.0f, 1.0f);
    EXPECT_FLOAT_EQ(plain.GetAngleXY(), kQuarterTurn);
    // 0.000002 is beyond the limit, so the sign of y counts again.
    plain.OnAcceleration(0.000002f, -1.0f, 1.0f);
    EXPECT_LT(plain.GetAngleXY(), 0.0f);
}

TEST(TiltProcessorTest, OneListenerAtATimeAndAnyDeactivationClearsIt) {
    CGameTiltProcessor processor;
    NotingTiltListener first;
    EXPECT_EQ(processor.GetListener(), &first);
    {
        NotingTiltListener second;
        EXPECT_EQ(processor.GetListener(), &second);
        first.SetActive(false); // not the listener, and still clears it
        EXPECT_EQ(processor.GetListener(), nullptr);
        // Nobody receives this sample, yet the processor still works out its angles from it.
        // Without it the xy angle would still be negative and the last check of this test would
        // fail.
        processor.OnAcceleration(1.0f, 0.0f, 0.0f);
        EXPECT_TRUE(first.samples.empty());
        EXPECT_TRUE(second.samples.empty());
        // The first listener is the current one when the second is destroyed, so the null below
        // shows that a destructor clears the place even when another listener holds it.
        first.SetActive(true);
    }
    EXPECT_EQ(processor.GetListener(), nullptr); // the destroyed listener took it with it
    first.SetActive(true);
    processor.OnAcceleration(0.0f, 0.0f, 1.0f);
    ASSERT_EQ(first.samples.size(), 1u);
    // The negated sample; the angle xy keeps the sign of the pi the sample (-1, 0, 0) before gave it.
    EXPECT_THAT(first.samples[0], ElementsAre(FloatEq(0.0f), FloatEq(0.0f), FloatEq(-1.0f), FloatEq(kQuarterTurn),
                                              FloatEq(-kQuarterTurn), FloatEq(std::numbers::pi_v<float>)));
}

TEST(MotionListenerTest, SetActiveSendsTheZeroEventAtOnceAndSamplesCarryTheChanges) {
    GlobalEventManager events;
    EventCounter zeroes(events, EVENT_ACCELERATION_ZERO);
    events.Update();
    CMotionProcessor processor;
    NotingMotionListener listener;
    EXPECT_EQ(processor.GetListener(), &listener);
    listener.SetActive(false);
    EXPECT_EQ(zeroes.count, 1);
    EXPECT_EQ(processor.GetListener(), nullptr);
    listener.SetActive(false); // not active, and sent all the same
    EXPECT_EQ(zeroes.count, 2);
    EXPECT_TRUE(zeroes.allZero);

    listener.SetActive(true);
    // The first call gives the second one known values to differ from: the last argument goes from
    // 0.125 to 0.5, a pitch change of 0.375.
    processor.OnMotion(1.0f, 2.0f, 3.0f, 0.5f, 0.25f, 0.125f);
    processor.OnMotion(1.0f, 2.0f, 3.0f, 0.75f, 0.0f, 0.5f);
    ASSERT_EQ(listener.samples.size(), 2u);
    // yaw, roll and pitch changes, in that order
    EXPECT_THAT(listener.samples[1], ElementsAre(FloatEq(1.0f), FloatEq(2.0f), FloatEq(3.0f), FloatEq(-0.25f),
                                                 FloatEq(0.25f), FloatEq(0.375f)));
    events.Update();
    // Two events came from the deactivations and the third from SetActive(true).
    EXPECT_EQ(zeroes.count, 3); // nothing was posted for later
}

} // namespace
