// The control handler: how each input event becomes movement and look state.
#include "Device/ScreenSize.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Objects/Records/CComponentPlayerControl.h"
#include "Player/CPlayerControlHandler.h"
#include "Player/IPlayerHost.h"

#include <gtest/gtest.h>

#include <numbers>
#include <tuple>

namespace {

// The fixture feeds events straight into the handler and reads its public state. Simple, different
// scales are set, so a result shows which one was used.
class ControlHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        config.maxPitch = 60;
        config.lookStickTurnScale = 3;
        config.moveStickStrafeScale = 2.0f;
        config.moveStickForwardScale = 4.0f;
        config.strafeButtonSpeed = 1.5f;
        config.forwardButtonSpeed = 3.0f;
        config.lookDragTurnScale = 0.5f;
        config.lookDragPitchScale = 0.25f;
        // The handler keeps the pointer, so a test can change a setting between two events and the
        // next event uses it.
        handler.config = &config;
        // The screen size is global and affects the look scale, so it is saved here and put back
        // in TearDown for the tests that follow.
        m_savedWidth = ScreenWidth;
        m_savedHeight = ScreenHeight;
        ScreenWidth = 480;
        ScreenHeight = 320;
    }
    void TearDown() override {
        ScreenWidth = m_savedWidth;
        ScreenHeight = m_savedHeight;
    }
    // The event goes directly to OnEvent, with no event manager and no subscription needed.
    void Stick(int32_t id, float x, float y) {
        EvStickMove event(id);
        event.x = x;
        event.y = y;
        handler.OnEvent(&event, nullptr);
    }
    void Release(int32_t id) {
        EvStickReleased event(id);
        handler.OnEvent(&event, nullptr);
    }
    void Generic(int32_t id) {
        EvGeneric event(id);
        handler.OnEvent(&event, nullptr);
    }
    // The angles are in radians; tests that think in degrees multiply by kRadiansPerDegree.
    void Attitude(int32_t id, float a, float b, float c) {
        EvAcceleration event(id);
        event.further[0] = a;
        event.further[1] = b;
        event.further[2] = c;
        handler.OnEvent(&event, nullptr);
    }

    // The handler holds the addresses of these two base angles. Writing to them in a test changes
    // what the next event starts from.
    float yaw = 0.0f;
    float pitch = 0.0f;
    CComponentPlayerControl config;
    CPlayerControlHandler handler{&yaw, &pitch};

private:
    int32_t m_savedWidth = 0;
    int32_t m_savedHeight = 0;
};

constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;

TEST_F(ControlHandlerTest, LookStickTurnsAndReleaseSpringsBackOnlyInPositionMode) {
    pitch = 12.0f;
    Stick(EVENT_STICK_MOVE, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(handler.turnInput, 3.0f);
    EXPECT_FLOAT_EQ(handler.lookRate, 3.0f);
    EXPECT_FLOAT_EQ(handler.lookRateTarget, 3.0f);
    // The stick gives a position: 0.5 of the 60 degree limit, with the sign turned, is -30. The
    // step is the way there from the present pitch, -30 - 12 = -42.
    EXPECT_FLOAT_EQ(handler.targetPitch, -30.0f);
    EXPECT_FLOAT_EQ(handler.pitchStep, -42.0f);
    Release(EVENT_STICK_RELEASED);
    EXPECT_FLOAT_EQ(handler.lookRate, 0.0f);
    // Letting go aims at level, so the step becomes 0 - 12 = -12.
    EXPECT_FLOAT_EQ(handler.targetPitch, 0.0f);
    EXPECT_FLOAT_EQ(handler.pitchStep, -12.0f);

    config.lookStickPitchAsRate = true;
    Stick(EVENT_STICK_MOVE, 0.0f, 0.5f);
    // As a rate the same deflection is multiplied by the turn scale, -0.5 * 3 = -1.5. On release
    // the target becomes the present pitch of 12, so the view stays where it is.
    EXPECT_FLOAT_EQ(handler.pitchRate, -1.5f);
    Release(EVENT_STICK_RELEASED);
    EXPECT_FLOAT_EQ(handler.pitchRate, 0.0f);
    EXPECT_FLOAT_EQ(handler.targetPitch, 12.0f);
}

TEST_F(ControlHandlerTest, DragAveragesOverTheWholeHistoryAndWrapsPitch) {
    // Ten empty frames go through the history first, so the drag below stands alone among zeros.
    for (int i = 0; i < 10; ++i) {
        handler.UpdateInput(33);
    }
    Stick(EVENT_STICK_MOVE_2, 10.0f, 0.0f);
    // The divisor equals 1 + 1/2 + 1/4 and so on down to 1/512, ten halving weights. A drag of 10
    // scaled by 0.5 is 5, which averages to about 2.502.
    EXPECT_FLOAT_EQ(handler.turnInput, 10.0f * 0.5f / 1.998046875f);
    EXPECT_TRUE(handler.lookTargetsValid);
    EXPECT_FLOAT_EQ(handler.targetYaw, -handler.turnInput);

    // A base pitch of 350 minus a small drag lies above 180: it wraps to -10 - ..., then the clamp holds.
    handler.ResetInput();
    pitch = 350.0f;
    Stick(EVENT_STICK_MOVE_2, 0.0f, 4.0f);
    // The drag of 4 scaled by 0.25 is 1, averaged to about 0.5005. The divisor is the full one
    // although no frame has run since the reset.
    EXPECT_NEAR(handler.targetPitch, 350.0f - 1.0f / 1.998046875f - 360.0f, 1e-4f);
    handler.ResetInput();
    pitch = 100.0f;
    Stick(EVENT_STICK_MOVE_2, 0.0f, -4.0f);
    // Here the sum is about 100.5, below 180, so nothing wraps and the clamp cuts it to the
    // maximum of 60.
    EXPECT_FLOAT_EQ(handler.targetPitch, 60.0f);
}

TEST_F(ControlHandlerTest, MovementCurvesButtonsAndSensitivity) {
    config.moveStickCurve = true;
    config.forwardThreshold1 = 0.3f;
    config.forwardThreshold2 = 0.7f;
    config.forwardTier1 = 1.0f;
    config.forwardTier2 = 2.0f;
    config.forwardTier3 = 5.0f;
    struct Case {
        float y;
        float forward;
    };
    // With the curve on, the size of the deflection picks a tier instead of being multiplied: 0.1
    // is below 0.3 and gives 1, 0.5 gives 2, and 0.9 is above 0.7 and gives 5. The sign is turned,
    // so a negative y moves forward.
    for (const Case c : {Case{0.1f, -1.0f}, Case{-0.1f, 1.0f}, Case{0.5f, -2.0f}, Case{-0.9f, 5.0f}}) {
        Stick(EVENT_STICK_MOVE_4, 0.0f, c.y);
        EXPECT_FLOAT_EQ(handler.forward, c.forward) << c.y;
    }
    Release(EVENT_STICK_RELEASED_2);
    EXPECT_FLOAT_EQ(handler.forward, 0.0f);

    // Either side button's release stops the sideways movement.
    Generic(22);
    EXPECT_FLOAT_EQ(handler.strafe, 1.5f);
    Generic(21);
    EXPECT_FLOAT_EQ(handler.strafe, 0.0f);

    // The level is not passed to the handler; creating it is enough for its sensitivity to count.
    CLevel level;
    level.SetMoveSensitivity(0.5f);
    Generic(22);
    // The button speed of 1.5 is halved by the sensitivity. The axis is the unscaled speed over
    // the stick scale, 1.5 / 2 = 0.75, and matches the strafe here only by the choice of numbers.
    EXPECT_FLOAT_EQ(handler.strafe, 0.75f);
    EXPECT_FLOAT_EQ(handler.strafeAxis, 0.75f);
    // A further event divides by the factor first: the stored value does not shrink again.
    Generic(18);
    EXPECT_FLOAT_EQ(handler.strafe, 0.75f);
    EXPECT_FLOAT_EQ(handler.forward, 1.5f);

    // A strafe scale of 0 gives axes of 0, not a division by zero.
    config.moveStickStrafeScale = 0.0f;
    Generic(20);
    EXPECT_FLOAT_EQ(handler.strafeAxis, 0.0f);
    EXPECT_FLOAT_EQ(handler.forwardAxis, 0.0f);
}

TEST_F(ControlHandlerTest, AttitudeTurnsAroundNinetyDegrees) {
    // A second angle of 90 degrees is the neutral position. Smaller angles turn one way and larger
    // ones the other, as 80 and 100 show below.
    Attitude(EVENT_ACCELERATION_2, 0.0f, 90.0f * kRadiansPerDegree, 30.0f * kRadiansPerDegree);
    EXPECT_NEAR(handler.turnInput, 0.0f, 1e-3f);
    handler.lookRate = 5.0f;
    handler.UpdateInput(33);
    Attitude(EVENT_ACCELERATION_2, 0.0f, 80.0f * kRadiansPerDegree, 30.0f * kRadiansPerDegree);
    EXPECT_GT(handler.turnInput, 0.0f);
    // The rate is set by hand to stand for a turn under way, so that its restart from 0 can be
    // seen after the sign changes.
    handler.lookRate = 5.0f;
    handler.UpdateInput(33);
    // The turn changes sign: the rate starts again from 0.
    Attitude(EVENT_ACCELERATION_2, 0.0f, 100.0f * kRadiansPerDegree, 30.0f * kRadiansPerDegree);
    EXPECT_LT(handler.turnInput, 0.0f);
    EXPECT_FLOAT_EQ(handler.lookRate, 0.0f);
    // With the rate back at 0, the step to the target is the whole target.
    EXPECT_FLOAT_EQ(handler.lookRateStep, handler.lookRateTarget);
}

// Answers the control settings a test sets.
class ControlSettingsHost : public IPlayerHost {
public:
    int32_t GetGameTime() const override { return 0; }
    float GetBulletTimeScale() const override { return 1.0f; }
    int32_t GetDifficulty() const override { return 0; }
    bool AreAllWeaponsAvailable() const override { return false; }
    bool IsLookInverted() const override { return invertY; }
    int32_t GetScreenOrientation() const override { return orientation; }
    // The defaults, no inversion and orientation 3, are the case whose pitch the test takes as its
    // reference.
    bool invertY = false;
    int32_t orientation = 3;
};

TEST_F(ControlHandlerTest, GyroscopeSkipsPitchAfterASwitchAndInversionsCancel) {
    ControlSettingsHost settings;
    SetPlayerHost(&settings);
    Attitude(EVENT_ACCELERATION_ZERO, 0.0f, 0.0f, 0.0f);
    // The first event from this sensor after another one turns the view but gives no pitch, though
    // its second angle is 0.1. The same angle in the next event does give one.
    Attitude(EVENT_ACCELERATION_3, 0.1f, 0.1f, 0.0f);
    EXPECT_NE(handler.turnInput, 0.0f);
    EXPECT_FLOAT_EQ(handler.pitchInput, 0.0f);
    handler.UpdateInput(33);
    Attitude(EVENT_ACCELERATION_3, 0.0f, 0.1f, 0.0f);
    const float plain = handler.pitchInput;
    EXPECT_NE(plain, 0.0f);

    // Inversion at orientation 3 turns the sign. Orientation 1 turns it as well, so both together
    // give the plain value again.
    for (const auto& [invert, orientation, sign] : {std::tuple{true, 3, -1.0f}, std::tuple{true, 1, 1.0f}}) {
        settings.invertY = invert;
        settings.orientation = orientation;
        handler.ResetInput();
        // ResetInput does not bring back the skipped pitch: the first event after it counts in
        // full.
        Attitude(EVENT_ACCELERATION_3, 0.0f, 0.1f, 0.0f);
        EXPECT_FLOAT_EQ(handler.pitchInput, sign * plain) << invert << orientation;
    }
    // The settings object is local to this test, so the global pointer must be cleared before it
    // goes out of scope.
    SetPlayerHost(nullptr);
}

TEST_F(ControlHandlerTest, IPadScreenScalesTheLook) {
    ScreenWidth = 1024;
    ScreenHeight = 768;
    Stick(EVENT_STICK_MOVE, 1.0f, 0.0f);
    // At this size a look factor of 1.7 applies, so the rate is 5.1 instead of the 3 seen at 480 x
    // 320.
    EXPECT_FLOAT_EQ(handler.lookRate, 3.0f * 1.7f);
}

TEST_F(ControlHandlerTest, SubscribedEventsIncludingTheFlickArrive) {
    GlobalEventManager global;
    handler.RegisterInputEvents(true);
    // The manager applies subscriptions in Update and delivers posted events there too.
    // Registering therefore needs one Update before the events are posted and another to deliver
    // them.
    global.Update();
    global.PostEvent(EvGeneric(EVENT_STICK_TOUCH_1));
    global.PostEvent(EvGeneric(29));
    global.Update();
    EXPECT_TRUE(handler.flicked);
    EXPECT_TRUE(handler.firePressed);
    global.PostEvent(EvGeneric(EVENT_STICK_TOUCH_2));
    global.Update();
    EXPECT_FALSE(handler.flicked);
    handler.RegisterInputEvents(false);
    // The removal is also given its Update first. The event posted next would set the flick again
    // if the handler were still subscribed.
    global.Update();
    global.PostEvent(EvGeneric(EVENT_STICK_TOUCH_1));
    global.Update();
    EXPECT_FALSE(handler.flicked);
}

TEST_F(ControlHandlerTest, ResetAndStopMotionClearWhatTheySay) {
    yaw = 30.0f;
    pitch = 5.0f;
    Generic(29);
    Generic(18);
    Stick(EVENT_STICK_MOVE_2, 4.0f, 4.0f);
    // StopMotion ends movement and drops the look target, but a held fire button and the drag
    // history survive it.
    handler.StopMotion();
    EXPECT_FALSE(handler.lookTargetsValid);
    EXPECT_FLOAT_EQ(handler.forward, 0.0f);
    EXPECT_TRUE(handler.fireHeld);
    EXPECT_NE(handler.yawHistory.back(), 0.0f);
    handler.ResetInput();
    EXPECT_FALSE(handler.fireHeld);
    EXPECT_FLOAT_EQ(handler.yawHistory.back(), 0.0f);
    // ResetInput clears those as well and aims the look at the present base angles, so the view
    // does not turn towards an old target.
    EXPECT_FLOAT_EQ(handler.targetYaw, 30.0f);
    EXPECT_FLOAT_EQ(handler.targetPitch, 5.0f);
}

} // namespace
