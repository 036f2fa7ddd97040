// The player driving a car of the car model: the pedals and the wheel angle frame by frame, reverse from the
// brake, the AI-driven car keeping its steering, the on-screen controls saved and given back, and a car that
// goes while it is driven.
#include "CarWorldFixture.h"

#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentHealth.h"
#include "Physics/CPlayerCarComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/IPlayerHost.h"
#include "Player/RegisterPlayerComponents.h"
#include "Player/TDamageInfo.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

using vantor::core::vector3df;

// Wheel angles are measured around this value, not around zero: right is above it and left below.
constexpr float kStraight = CCarPhysicsComponent::kStraightWheelAngle;

// The level interface's controls as a player host keeps them: which are shown, and the saved states.
class ControlsHost : public IPlayerHost {
public:
    // COUNT sizes the arrays. OTHER has no Enable method of its own, so only ShowControls or a
    // restored state can change it, which makes it the witness for hiding.
    enum EControl { MOVE, ROTATE, SHOOT, OTHER, COUNT };

    int32_t GetGameTime() const override { return 0; }
    float GetBulletTimeScale() const override { return 1.0f; }
    int32_t GetDifficulty() const override { return 0; }
    bool AreAllWeaponsAvailable() const override { return false; }
    bool HasLevelInterface() const override { return true; }
    void PushControlsState() override { saved.push_back(shown); }
    // A pop with nothing saved leaves the shown controls as they are.
    void PopControlsState() override {
        if (!saved.empty()) {
            shown = saved.back();
            saved.pop_back();
        }
    }
    // This overwrites all four entries, so a caller that hides everything but wants some controls
    // kept must enable those afterwards.
    void ShowControls(bool show) override { shown.fill(show); }
    void EnableRotateControl(bool enable) override { shown[ROTATE] = enable; }
    void EnableMoveControl(bool enable) override { shown[MOVE] = enable; }
    void EnableShootControl(bool enable) override { shown[SHOOT] = enable; }

    std::array<bool, COUNT> shown{};
    std::vector<std::array<bool, COUNT>> saved;
};

class PlayerCarTest : public tests::CarWorldTest {
protected:
    // The host is installed before the driver exists, and the car runs one frame before it is
    // entered. The driver component is not enabled here; tests that depend on that do it
    // themselves.
    void SetUp() override {
        CarWorldTest::SetUp();
        SetPlayerHost(&host);
        car = &MakeCar(40, {0.0f, 0.0f, 0.0f});
        Run(*car->GetOwner(), 1);
        CGameObject& player = MakeObject(15);
        driver = AddComponent<CPlayerCarComponent>(player, CPlayerCarComponent::kTypeId, nullptr);
        driver->EnterCar(car->GetOwner());
    }
    // The host is a member of the fixture, so the global pointer to it has to be cleared before
    // the fixture goes.
    void TearDown() override {
        SetPlayerHost(nullptr);
        CarWorldTest::TearDown();
    }
    // One 33 ms frame of the stick (forward, right): the player's pedals, then the car.
    void Frame(float forward, float strafe) {
        // Drive is called directly instead of Update, so the tests of the pedals need no enabled
        // driver. It comes before the car's step, which therefore already works with this frame's
        // pedals.
        driver->forward = forward;
        driver->strafe = strafe;
        driver->Drive(33);
        Run(*car->GetOwner(), 1);
    }
    float MaxAngle() const { return car->GetMaxSteeringAngle(); }

    ControlsHost host;
    // Neither pointer owns its component. The car's must not be used once the zone manager has
    // been cleared.
    CCarPhysicsComponent* car = nullptr;
    CPlayerCarComponent* driver = nullptr;
};

TEST_F(PlayerCarTest, PedalsAndWheelAngleChangeByTheirStepEachFrame) {
    // Each case starts from a reset car, puts one value in place with before, holds the stick
    // still and states in next how that value should move. The pedal steps are rates times 33 ms:
    // 4.95 is 0.15 per ms, 9.9 is 0.3 and 14.85 is 0.45.
    const struct {
        const char* name;
        std::function<void(CCarPhysicsComponent&)> before;
        float forward;
        float strafe;
        // The value read before and after each frame, and what a frame adds to it.
        std::function<float(const CCarPhysicsComponent&)> read;
        // Applied to the value just read, not to an earlier prediction, so rounding does not pile
        // up over the frames. The limits are reached too: a throttle of 60 falling by 9.9 hits
        // zero on the seventh frame, and a brake rising by 14.85 hits 100 on the seventh.
        std::function<float(float value, float maxAngle)> next;
    } cases[] = {
        {"full forward raises the throttle", [](CCarPhysicsComponent&) {}, 1.0f, 0.0f,
         [](const CCarPhysicsComponent& c) { return c.GetThrottle(); },
         [](float v, float) { return std::min(v + 4.95f, 100.0f); }},
        {"releasing lowers the throttle twice as fast", [](CCarPhysicsComponent& c) { c.SetThrottle(60.0f); }, 0.0f,
         0.0f, [](const CCarPhysicsComponent& c) { return c.GetThrottle(); },
         [](float v, float) { return std::max(v - 9.9f, 0.0f); }},
        {"full back raises the brake", [](CCarPhysicsComponent&) {}, -1.0f, 0.0f,
         [](const CCarPhysicsComponent& c) { return c.GetBrake(); },
         [](float v, float) { return std::min(v + 14.85f, 100.0f); }},
        {"releasing lowers the brake as fast", [](CCarPhysicsComponent& c) { c.SetBrake(80.0f); }, 0.0f, 0.0f,
         [](const CCarPhysicsComponent& c) { return c.GetBrake(); },
         [](float v, float) { return std::max(v - 14.85f, 0.0f); }},
        {"holding right turns the wheel up to its maximum", [](CCarPhysicsComponent&) {}, 0.0f, 1.0f,
         [](const CCarPhysicsComponent& c) { return c.wheelAngle; },
         [](float v, float m) { return std::min(v + m * 6.0f / 110.0f, kStraight + m); }},
        {"holding left from the right turns straight first",
         [](CCarPhysicsComponent& c) { c.wheelAngle = kStraight + 0.3f; }, 0.0f, -1.0f,
         [](const CCarPhysicsComponent& c) { return c.wheelAngle; },
         [](float v, float m) { return std::max(std::min(v, kStraight) - m * 6.0f / 110.0f, kStraight - m); }},
        {"the released stick halves the way to straight and snaps",
         [](CCarPhysicsComponent& c) { c.wheelAngle = kStraight - 0.5f; }, 0.0f, 0.0f,
         [](const CCarPhysicsComponent& c) { return c.wheelAngle; },
         [](float v, float) {
             // This is v / 2 + pi / 4, which leaves pi / 2 unchanged and halves any distance from
             // it. Starting 0.5 away, the frames give 0.25, then 0.125, then 0.0625, which is
             // under pi / 40 (about 0.0785), so the third frame snaps to straight. Without the
             // snap the wheel would only creep closer.
             const float half = (32.0f * v + 16.0f * std::numbers::pi_v<float>) / 64.0f;
             return std::fabs(half - kStraight) < std::numbers::pi_v<float> / 40.0f ? kStraight : half;
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The reset comes before the case's own preparation, so that the starting value set there
        // stands.
        car->Reset();
        test.before(*car);
        // Not so long that the standing car's brake turns into reverse (half a second).
        for (int frame = 0; frame < 12; ++frame) {
            // The expectation has to be taken before the frame changes the value. Twelve frames
            // are 396 ms, which stays below the half second.
            const float expected = test.next(test.read(*car), MaxAngle());
            Frame(test.forward, test.strafe);
            ASSERT_NEAR(test.read(*car), expected, 1e-4f) << "frame " << frame;
        }
    }
}

TEST_F(PlayerCarTest, TheSteeringIsTheWheelsShareOfTheMaximumAndTheFlagsFollowTheStick) {
    const struct {
        float forward;
        float strafe;
        uint32_t flags;
        bool steersRight;
    } cases[] = {
        {1.0f, 1.0f, 0x1u | 0x8u, true},
        {0.0f, -1.0f, 0x4u, false},
        {-1.0f, 0.0f, 0x2u, false},
    };
    for (const auto& test : cases) {
        car->Reset();
        Frame(test.forward, test.strafe);
        EXPECT_EQ(car->GetDriveFlags(), test.flags);
        // One frame of full stick turns the wheel by 6 / 110 of its maximum, so the share is about
        // 0.055 in the first two cases and 0 in the third.
        const float share = std::fabs(car->wheelAngle - kStraight) / MaxAngle();
        EXPECT_NEAR(std::fabs(car->GetSteering()), share, 1e-5f) << "standing, the limit is the maximum";
        // With the stick centred, a test of the sign alone would also accept steering to the left,
        // so exact zero is asked for instead.
        if (test.strafe != 0.0f) {
            EXPECT_EQ(car->GetSteering() > 0.0f, test.steersRight);
        } else {
            EXPECT_EQ(car->GetSteering(), 0.0f);
        }
    }
}

TEST_F(PlayerCarTest, HoldingTheBrakeWhileStandingTurnsItIntoReverseThrottle) {
    int frame = 0;
    // The limit of 60 frames turns a reverse that never comes into a failure instead of an endless
    // loop. Until it is ready, the pedal still counts as the brake.
    for (; frame < 60 && !car->IsReverseReady(); ++frame) {
        Frame(-1.0f, 0.0f);
        EXPECT_EQ(car->GetDriveFlags(), 0x2u) << "frame " << frame;
    }
    ASSERT_TRUE(car->IsReverseReady());
    // After the loop, frame is the number of frames driven. Fifteen make 495 ms, so at least
    // sixteen are needed.
    EXPECT_GE(frame * 33, 500);
    const float brake = car->GetBrake();
    driver->forward = -1.0f;
    driver->strafe = 0.0f;
    // Only the pedals move here, without the car's step, so the flags and throttle are seen just
    // as Drive left them. The old brake value carries over as the throttle and rises by the
    // brake's step, capped at 100.
    driver->Drive(33);
    EXPECT_EQ(car->GetDriveFlags(), 0x1u | 0x20u) << "bits 0 and 5, not bit 1";
    EXPECT_NEAR(car->GetThrottle(), std::min(brake + 14.85f, 100.0f), 1e-4f) << "the pedals swapped";
    for (int more = 0; more < 40; ++more) {
        Frame(-1.0f, 0.0f);
    }
    // Gear 0 is the reverse gear, and backward speed is negative.
    EXPECT_EQ(car->GetGear(), 0);
    EXPECT_LT(car->GetSpeed(), -1.0f) << "the car backs";
}

TEST_F(PlayerCarTest, AnAIDrivenCarKeepsItsSteeringButTakesThePedals) {
    car->aiDriven = true;
    // An exact value that a stick held fully right would replace if it reached the steering. The
    // flag for right is still set, so the flags alone do not show who steers.
    car->SetSteering(0.25f);
    Frame(1.0f, 1.0f);
    EXPECT_EQ(car->GetSteering(), 0.25f);
    EXPECT_EQ(car->wheelAngle, kStraight);
    EXPECT_EQ(car->GetDriveFlags(), 0x1u | 0x8u);
    EXPECT_NEAR(car->GetThrottle(), 4.95f, 1e-4f);
}

TEST_F(PlayerCarTest, EnteringSavesAndHidesTheWalkingControlsAndLeavingRestoresThem) {
    // SHOOT starts hidden and OTHER shown, so entering the car has to change both, and leaving has
    // to undo both.
    const std::array<bool, ControlsHost::COUNT> walking = {true, true, false, true};
    host.shown = walking;
    driver->SetEnabled(true);
    EXPECT_EQ(host.saved.size(), 1u);
    EXPECT_FALSE(host.shown[ControlsHost::OTHER]) << "hidden";
    EXPECT_TRUE(host.shown[ControlsHost::MOVE]);
    EXPECT_TRUE(host.shown[ControlsHost::ROTATE]);
    EXPECT_TRUE(host.shown[ControlsHost::SHOOT]);
    // A second push would leave a state behind after the single pop on leaving. Disabling twice is
    // checked below for the same reason.
    driver->SetEnabled(true);
    EXPECT_EQ(host.saved.size(), 1u) << "no change, nothing saved";
    driver->SetEnabled(false);
    EXPECT_EQ(host.shown, walking);
    EXPECT_TRUE(host.saved.empty());
    driver->SetEnabled(false);
    EXPECT_EQ(host.shown, walking);
}

// Stands in for the walking player (type 42).
class WalkingStandIn : public IComponent {
public:
    explicit WalkingStandIn(CGameObject* owner) : IComponent(owner) {}
    void Update(int /*elapsedMs*/) override {}
    // The type id is how the driver can find this component on the player, so it has to be the
    // driver's own constant.
    int32_t GetTypeId() const override { return CPlayerCarComponent::kWalkingPlayerTypeId; }
};

TEST_F(PlayerCarTest, APlayerWhoDiesAtTheWheelWalksAgainAndTheCarNoLongerHearsHim) {
    RegisterPlayerComponents();
    CGameObject& player = *driver->GetOwner();
    auto* walking = new WalkingStandIn(&player);
    player.AddComponent(walking);
    walking->SetEnabled(false);
    CComponentHealth& health = Keep(CComponentHealth{});
    // The component is given the record's address, so the maximum is filled in before the
    // component is made, and Keep holds the record for it.
    health.maxHealth = 100.0f;
    AddComponent<CHealthComponent>(player, COMPONENT_HEALTH, &health);
    player.Init(nullptr);
    player.SetActive(true);
    driver->SetEnabled(true);
    // Disabled once more after the player's start and the driver's enabling, so that finding it
    // enabled later can only be the work of the death.
    walking->SetEnabled(false);
    driver->forward = 1.0f;
    driver->Update(33);
    EXPECT_NEAR(car->GetThrottle(), 4.95f, 1e-4f);

    TDamageInfo damage;
    // Five times the maximum health, so one hit kills.
    damage.amount = 500.0f;
    player.ApplyDamage(&damage, false, false);
    ASSERT_TRUE(player.IsDead());
    // The stick is still held forward, so another frame of pedals would bring the throttle to 9.9.
    // The car itself does not run in between, and 4.95 shows that the driver left it alone.
    driver->Update(33);
    EXPECT_FALSE(driver->IsEnabled());
    EXPECT_TRUE(walking->IsEnabled());
    EXPECT_TRUE(host.saved.empty()) << "the walking controls are back";
    EXPECT_NEAR(car->GetThrottle(), 4.95f, 1e-4f) << "no more pedals";
}

TEST_F(PlayerCarTest, ACarDestroyedWhileDrivenLeavesTheDriverWithoutACar) {
    driver->SetEnabled(true);
    Frame(1.0f, 1.0f);
    // Clearing the zones takes the car away but not the player, whose driver component is still
    // used below.
    level.GetZoneManager()->Clear();
    EXPECT_EQ(driver->GetCar(), nullptr);
    EXPECT_EQ(driver->GetCarPhysics(), nullptr);
    // The stick stays pushed, so the update has input to act on but no car to give it to.
    driver->forward = 1.0f;
    driver->Update(33);
    EXPECT_EQ(driver->UpdateWheelAngle(33), kStraight);
    EXPECT_TRUE(CCarCollisionWorld::Get().GetCars().empty());
    // Leaving still has to work without a car, and it happens while the host is installed, before
    // TearDown removes it.
    driver->SetEnabled(false);
}

} // namespace
