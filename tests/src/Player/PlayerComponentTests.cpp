// The player on foot: walking, looking, landing, fall damage and deadly ground, through the control events.
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/CComponentPlayerControl.h"
#include "Player/PlayerComponent.h"

#include "tests/src/Navigation/StaticWorld.h"
#include "tests/src/Player/HealthTestWorld.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;

class PlayerOnFootTest : public tests::StaticWorld<tests::HealthWorldTest> {
protected:
    void SetUp() override {
        StaticWorld::SetUp();
        data.MoverTuning1 = 1.0f;  // ground blend
        data.MoverTuning2 = 1.0f;  // air decay
        data.MoverTuning3 = 1.0f;  // jump air blend
        data.MoverTuning6 = 40.0f; // maximum speed
        data.MoverTuning7 = 60.0f; // maximum fall speed
        data.MoverVector = {0.0f, 0.0f, -20.0f};
        data.FallDamagePerUnit = 7.0f;
        data.FallDamageMinHeight = 4.0f;
        data.LandingMinHeight = 1.0f;
        data.LandingMediumHeight = 2.0f;
        data.LandingHardHeight = 3.0f;
        data.JumpSpeed = 10.0f;
        data.JumpTime = 0.5f;
        control.maxPitch = 60;
        control.lookStickTurnScale = 2;
        control.moveStickStrafeScale = 1.0f;
        control.moveStickForwardScale = 1.0f;
    }
    // The player standing at the point on the world's floor of the surface, with the boxes around.
    PlayerComponent& MakeWalker(const vector3df& feet, int8_t floorSurface = 3,
                                const std::vector<std::pair<vector3df, vector3df>>& boxes = {}) {
        BuildWorld(40.0f, floorSurface, boxes);
        CGameObject& object = MakeObject(15);
        object.SetPosition(feet);
        walker = AddComponent<PlayerComponent>(object, COMPONENT_PLAYER, &Keep(data));
        walker->config = &control;
        MakeHealthy(HealthData(100.0f), &object);
        global.Update();
        Frames(5);
        return *walker;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            global.Update();
            walker->Update(33);
        }
    }
    void Post(int32_t id, float x, float y) {
        EvStickMove event(id);
        event.x = x;
        event.y = y;
        global.PostEvent(event);
    }
    CGameObject& Owner() { return *walker->GetOwner(); }

    CComponentPlayerComponent data;
    CComponentPlayerControl control;
    PlayerComponent* walker = nullptr;
};

TEST_F(PlayerOnFootTest, FullStickWalksTwentyUnitsASecondUntilTheWall) {
    MakeWalker({0.0f, 0.0f, 0.0f}, 3, {{{-10.0f, 30.0f, 0.0f}, {10.0f, 31.0f, 4.0f}}});
    ASSERT_TRUE(walker->IsMoverBound());
    const vector3df forward = Owner().GetForwardAxis();
    const vector3df start = Owner().GetPosition();
    Post(EVENT_STICK_MOVE_4, 0.0f, -1.0f);
    Frames(30);
    const float travelled = (Owner().GetPosition() - start).dotProduct(forward);
    EXPECT_NEAR(travelled, 20.0f * 0.99f, 0.7f);
    EXPECT_EQ(walker->GetMovementState(), PlayerComponent::kMovementGround);
    global.PostEvent(EvStickReleased(EVENT_STICK_RELEASED_2));
    Frames(3);
    const vector3df stopped = Owner().GetPosition();
    Frames(5);
    EXPECT_NEAR(Owner().GetPosition().getDistanceFrom(stopped), 0.0f, 1e-3f);
    if (std::fabs(forward.Y) > 0.9f) {
        Post(EVENT_STICK_MOVE_4, 0.0f, -1.0f);
        Frames(60);
        EXPECT_LT(std::fabs(Owner().GetPosition().Y), 30.0f);
    }
}

TEST_F(PlayerOnFootTest, TheLookStickTurnsByRateAndPitchStopsAtTheLimit) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    const float yaw = Owner().GetRotation().Z;
    Post(EVENT_STICK_MOVE, 0.5f, 0.0f); // rate 1
    Frames(1);
    EXPECT_NEAR(Owner().GetRotation().Z, yaw - 1.0f * 33.0f * 0.02f, 1e-3f);
    global.PostEvent(EvStickReleased(EVENT_STICK_RELEASED));
    control.lookStickPitchAsRate = true;
    Post(EVENT_STICK_MOVE, 0.0f, -1.0f); // pitch rate +2 per frame
    Frames(60);
    EXPECT_FLOAT_EQ(Owner().GetRotation().X, 60.0f);
}

TEST_F(PlayerOnFootTest, LandingsGradeByHeightAndFallDamageIsArmedAgainLater) {
    struct Case {
        float height;
        int32_t strength;
        float damage;
    };
    // Drops from a standing start at the height (the minimum heights are 1, 2 and 3; damage from 4 at 7 a unit).
    MakeWalker({0.0f, 0.0f, 0.0f});
    for (const Case c : {Case{0.9f, -1, 0.0f}, Case{1.5f, 0, 0.0f}, Case{2.5f, 1, 0.0f}, Case{3.5f, 2, 0.0f},
                         Case{3.9f, 2, 0.0f}, Case{6.0f, 2, 14.0f}}) {
        Owner().SetHealth(100.0f);
        Owner().SetPosition({0.0f, 0.0f, c.height});
        Frames(60);
        EXPECT_NEAR(walker->GetLastFallHeight(), c.height, 0.06f);
        EXPECT_EQ(walker->GetLastLandingStrength(), c.strength) << c.height;
        EXPECT_NEAR(Owner().GetHealth(), 100.0f - c.damage, 0.5f) << c.height;
    }
}

TEST_F(PlayerOnFootTest, FallDamageSwitchedBackOnSparesTheNextLanding) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    walker->SetFallDamage(false);
    walker->SetFallDamage(true);
    Owner().SetPosition({0.0f, 0.0f, 10.0f});
    Frames(60);
    EXPECT_FLOAT_EQ(Owner().GetHealth(), 100.0f);
    EXPECT_TRUE(walker->IsFallDamageArmed());
    Owner().SetPosition({0.0f, 0.0f, 10.0f});
    Frames(60);
    EXPECT_LT(Owner().GetHealth(), 100.0f);
}

TEST_F(PlayerOnFootTest, DeadlyGroundKills) {
    MakeWalker({0.0f, 0.0f, 0.0f}, PlayerComponent::kDeadlyGroundKind);
    EXPECT_TRUE(Owner().IsDead());
}

TEST_F(PlayerOnFootTest, JumpRisesFromTheGroundOnly) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    walker->Jump();
    Frames(5);
    EXPECT_GT(Owner().GetPosition().Z, 0.5f);
    EXPECT_EQ(walker->GetMovementState(), PlayerComponent::kMovementAirborne);
    Frames(60);
    EXPECT_EQ(walker->GetMovementState(), PlayerComponent::kMovementGround);
}

} // namespace
