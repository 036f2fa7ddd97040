// The player's jetpack flight (energy, caps, weight, the loop sound, landing) and its breathing, flashlight and
// arms distortion.
#include "Device/DeviceOptions.h"
#include "Player/PlayerComponent.h"

#include "tests/src/Player/PlayerLifeTestWorld.h"

#include "vantor/video/CGlobalMaterialParameterManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using vantor::core::vector3df;

// In milliseconds: FrameCost turns it into 0.1 s, and at 9.8 units per second squared gravity
// takes 0.98 off the upward speed in one such frame.
constexpr int kFrame = 100;

class PlayerJetpackTest : public tests::PlayerLifeTest {
protected:
    // The tuning goes into data before MakePlayer builds the component. With 10 units of energy
    // and a cost of 10 a second, a full store lasts ten frames of 100 ms.
    PlayerComponent& MakeFlyer(float height) {
        data.JetpackEnergyMax = 10.0f;
        data.JetpackEnergyCost = 10.0f;
        data.ThrustUp = 30.0f;
        data.MaxRiseSpeed = 5.0f;
        data.MaxFallSpeed = 50.0f;
        data.TerminalFallSpeed = 20.0f;
        data.JetpackWeightFactor = 0.8f;
        data.JetpackWeightLift = 0.4f;
        PlayerComponent& flyer = MakePlayer();
        flyer.GetOwner()->SetPosition({0.0f, 0.0f, height});
        flyer.SetMovementState(PlayerComponent::kJetpackFlight);
        return flyer;
    }
    // This frame's energy cost, worked out as the flight does.
    float FrameCost() const { return data.JetpackEnergyCost * (static_cast<float>(kFrame) * 0.001f); }
};

TEST_F(PlayerJetpackTest, EnergyForExactlyOneFrameThrustsOnceThenTheFlightCoasts) {
    PlayerComponent& flyer = MakeFlyer(10.0f);
    EXPECT_FLOAT_EQ(flyer.GetJetpackEnergyFraction(), 1.0f) << "Init fills the energy";
    // Exactly one frame's cost, 10 x 0.1 = 1 unit, tests the boundary: energy equal to the cost
    // still has to thrust.
    flyer.SetJetpackEnergy(FrameCost());
    flyer.FlyJetpack(kFrame, true);
    EXPECT_FLOAT_EQ(flyer.GetJetpackEnergy(), 0.0f);
    // Thrust adds 30 x 0.1 = 3 and gravity takes 0.98, leaving 2.02. The next frame has no energy
    // left and ends at 2.02 - 0.98 = 1.04.
    EXPECT_NEAR(flyer.GetThrustVelocity().Z, 3.0f - 0.98f, 1e-4f);
    flyer.FlyJetpack(kFrame, true);
    EXPECT_NEAR(flyer.GetThrustVelocity().Z, 3.0f - 2 * 0.98f, 1e-4f) << "no energy: gravity only";
    EXPECT_FLOAT_EQ(flyer.GetJetpackEnergy(), 0.0f);
    EXPECT_GT(flyer.GetOwner()->GetPosition().Z, 10.0f);

    flyer.SetJetpackEnergy(4.0f);
    lifeHost.unlimitedEnergy = true;
    // Ten thrusting frames would normally cost 10 units, more than the 4 that are there, so an
    // unchanged 4 shows that nothing was charged.
    for (int i = 0; i < 10; ++i) {
        flyer.FlyJetpack(kFrame, true);
    }
    EXPECT_FLOAT_EQ(flyer.GetJetpackEnergy(), 4.0f) << "the unlimited-energy switch";
}

TEST_F(PlayerJetpackTest, FallingIsClampedAndRisingIsScaledDownKeepingItsDirection) {
    PlayerComponent& flyer = MakeFlyer(30.0f);
    // Far beyond both fall limits, so the result tells which one applies without thrust:
    // TerminalFallSpeed (20), not MaxFallSpeed (50).
    flyer.SetThrustVelocity({0.0f, 0.0f, -100.0f});
    flyer.FlyJetpack(kFrame, false);
    EXPECT_FLOAT_EQ(flyer.GetThrustVelocity().Z, -20.0f);

    // Gravity acts before the limit: Z drops to 9.02 and the length is about 9.51, which is then
    // scaled to 5. Clamping Z alone would break the ratio of 3 to 9.02 checked below.
    flyer.SetThrustVelocity({3.0f, 0.0f, 10.0f});
    flyer.FlyJetpack(kFrame, false);
    const vector3df v = flyer.GetThrustVelocity();
    EXPECT_NEAR(v.getLength(), 5.0f, 1e-4f);
    EXPECT_NEAR(v.X / v.Z, 3.0f / (10.0f - 0.98f), 1e-4f);
}

TEST_F(PlayerJetpackTest, AHeavierWeaponCostsMoreAndLiftsLess) {
    struct Case {
        float moveFactor, cost, lift;
    };
    // A move factor of 0 has to behave like 1 and change neither cost nor lift, so it is not the
    // heavy end of the scale.
    for (const Case& c : {Case{1.0f, 1.0f, 1.0f}, Case{0.5f, 1.8f, 0.8f}, Case{0.0f, 1.0f, 1.0f}}) {
        SCOPED_TRACE(c.moveFactor);
        EXPECT_FLOAT_EQ(PlayerComponent::JetpackCostFactor(c.moveFactor, 0.8f), c.cost);
        EXPECT_FLOAT_EQ(PlayerComponent::JetpackLiftFactor(c.moveFactor, 0.4f), c.lift);
    }
}

TEST_F(PlayerJetpackTest, TheLoopRidesWhileThrustingIdlesWhileCoastingAndStopsOnce) {
    PlayerComponent& flyer = MakeFlyer(10.0f);
    flyer.SetJetpackSound(true);
    flyer.SetJetpackSound(true);
    EXPECT_EQ(std::count(sounds.played.begin(), sounds.played.end(), 10), 1) << "one loop";
    // One coasting frame and two thrusting ones must give a single "idle" and a single "ride": the
    // music state is sent when it changes, not once a frame.
    flyer.FlyJetpack(kFrame, false);
    flyer.FlyJetpack(kFrame, true);
    flyer.FlyJetpack(kFrame, true);
    flyer.SetJetpackSound(false);
    flyer.SetJetpackSound(false);
    EXPECT_EQ(sounds.musicStates, (std::vector<std::string>{"idle", "ride", "stop"}));
    EXPECT_FALSE(flyer.IsJetpackSoundOn());
}

TEST_F(PlayerJetpackTest, ACoastingFlightLandsOnTheGround) {
    PlayerComponent& flyer = MakeFlyer(0.0f);
    // A few frames on foot first: the mover settles on the floor.
    flyer.SetMovementState(PlayerComponent::kMovementAirborne);
    for (int i = 0; i < 5; ++i) {
        flyer.Update(33);
    }
    // The player already rests on the floor, so a single coasting frame is enough to leave the
    // flight and clear its velocity.
    flyer.SetMovementState(PlayerComponent::kJetpackFlight);
    flyer.FlyJetpack(33, false);
    EXPECT_EQ(flyer.GetMovementState(), PlayerComponent::kMovementGround);
    EXPECT_EQ(flyer.GetJetpackVelocity(), vector3df());
}

using PlayerBreathTest = tests::PlayerLifeTest;

TEST_F(PlayerBreathTest, AHurtBreathesBattleForFiveSecondsUnlessThePlayerIsDying) {
    PlayerComponent& player = MakePlayer();
    EXPECT_EQ(player.GetBreathState(), "breath_normal");
    Hit(10.0f);
    EXPECT_EQ(player.GetBreathState(), "breath_battle");
    // Four updates of 1000 ms and one of 999 make 4999 ms, one short of the five seconds, so the
    // timer must still hold 1.
    for (int i = 0; i < 4; ++i) {
        player.Update(1000);
    }
    player.Update(999);
    EXPECT_EQ(player.GetBreathState(), "breath_battle");
    // Counted before the repeated request, to show that it neither restarts the timer nor sends
    // the music state again.
    const size_t switches = sounds.musicStates.size();
    player.SetBreathState("breath_battle");
    EXPECT_EQ(player.GetBattleBreathTimer(), 1) << "asking for the current kind changes nothing";
    EXPECT_EQ(sounds.musicStates.size(), switches);
    player.Update(1);
    EXPECT_EQ(player.GetBreathState(), "breath_normal");

    health->SetHealth(19.0f);
    player.Update(1);
    EXPECT_EQ(player.GetBreathState(), "breath_dying") << "below 20 % at once";
    // A hit would normally switch to the battle breath; while the health is this low the dying
    // breath has to win.
    Hit(1.0f);
    player.Update(1);
    EXPECT_EQ(player.GetBreathState(), "breath_dying");
    EXPECT_EQ(sounds.musicStates.back(), "breath_dying");
}

TEST_F(PlayerBreathTest, TheFlashlightParametersReachTheGlobalParameters) {
    using namespace vantor::video;
    CGlobalMaterialParameterManager globals(nullptr);
    // The parameters are registered under these names before the call, and their ids are kept to
    // read the values back.
    const uint16_t position = globals.addParameter("uSpotLightPos", ESPS_CONSTANT, ESPVT_FLOAT3, 1).id;
    const uint16_t direction = globals.addParameter("uSpotLightDir", ESPS_CONSTANT, ESPVT_FLOAT3, 1).id;
    const uint16_t scale = globals.addParameter("uSpotLightScale", ESPS_CONSTANT, ESPVT_FLOAT, 1).id;
    const uint16_t color = globals.addParameter("uSpotColorFactor", ESPS_CONSTANT, ESPVT_FLOAT4, 1).id;
    // The eye looks along +x at a target 0.1 above its height: the direction is +x turned 18 degrees.
    PlayerComponent::SetFlashlightParameters(globals, {1.0f, 2.0f, 3.0f}, {11.0f, 2.0f, 3.1f});
    vector3df value;
    ASSERT_TRUE(globals.getParameterVector3(position, 0, value));
    EXPECT_EQ(value, vector3df(1.0f, 2.0f, 3.0f));
    ASSERT_TRUE(globals.getParameterVector3(direction, 0, value));
    // The cosine and sine of 18 degrees. The target lies 0.1 higher over a distance of 10, yet Z
    // must come out as 0, so the height difference is dropped before the turn.
    EXPECT_NEAR(value.X, 0.95105654f, 1e-5f);
    EXPECT_NEAR(value.Y, 0.309017f, 1e-5f);
    EXPECT_NEAR(value.Z, 0.0f, 1e-5f);
    float number = 0.0f;
    ASSERT_TRUE(globals.getParameterFloat(scale, 0, number));
    EXPECT_FLOAT_EQ(number, 1.5f);
    float rgba[4] = {};
    ASSERT_TRUE(globals.getParameterVector4(color, 0, rgba));
    EXPECT_EQ(std::vector<float>(rgba, rgba + 4), std::vector<float>(4, 1.0f));
}

TEST_F(PlayerBreathTest, WithoutTheDeviceFlagTheArmsAreNotDistorted) {
    PlayerComponent& player = MakePlayer();
    DeviceOptions* options = DeviceOptions::GetInstance();
    ASSERT_NE(options, nullptr);
    // DeviceOptions is a shared instance, so the flag is put back at the end to keep this test
    // from changing later ones. The checks in between are EXPECTs, which do not leave the test
    // early.
    const bool saved = options->postEffectsRefractedObjects;
    CGameObject& arms = MakeObject(30);
    const int pack = arms.GetCurrentMaterialPack();
    options->postEffectsRefractedObjects = false;
    player.SetArmsDistort(&arms);
    EXPECT_FLOAT_EQ(player.GetDistortBlend(), 0.0f);
    options->postEffectsRefractedObjects = true;
    // Same call as before with the flag on: the blend now starts at -0.3, while the material pack
    // stays as it was.
    player.SetArmsDistort(&arms);
    EXPECT_FLOAT_EQ(player.GetDistortBlend(), -0.3f);
    EXPECT_EQ(arms.GetCurrentMaterialPack(), pack) << "a pack that cannot be loaded leaves the arms' material";
    options->postEffectsRefractedObjects = saved;
}

} // namespace
