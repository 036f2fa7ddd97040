// The soldier on the walkable test level keeps the height above the ground it was placed at when a motion
// component moves it; a dead one or one not configured to snap stays where the motion put it.
#include "SoldierLevelTest.h"

#include "Level/CMotionComponent.h"

#include <gtest/gtest.h>

namespace tests {
namespace {

using vantor::core::vector3df;

class SoldierGroundTest : public SoldierLevelTest {};

TEST_F(SoldierGroundTest, MotionStepsKeepTheSoldierAtItsGroundOffset) {
    Level({});
    grenade.snapToGround = true;
    grenade.groundOffset = 0.5f;
    CNPCComponent& hovering = Soldier({0.0f, 0.0f, 0.5f});
    // Measured again now that it stands in its zone.
    hovering.Reset();
    ASSERT_FLOAT_EQ(hovering.GetGroundOffset(), 0.5f) << "measured above the mesh where it was placed";
    struct Case {
        int message;
        bool dead;
        float height;
    };
    for (const Case& entry : {Case{CMotionComponent::kMessageMovementStep, false, 0.5f},
                              Case{CMotionComponent::kMessageMovementEnded, false, 0.5f},
                              Case{CMotionComponent::kMessageMovementStep, true, 0.0f}}) {
        SCOPED_TRACE(entry.message);
        if (entry.dead) {
            Kill(*hovering.GetOwner());
        }
        // The motion puts it on the ground; the soldier lifts itself back.
        hovering.GetOwner()->SetPosition({2.0f, 0.0f, 0.0f});
        hovering.OnMessage(entry.message, nullptr);
        EXPECT_FLOAT_EQ(hovering.GetOwner()->GetPosition().Z, entry.height);
    }

    grenade.snapToGround = false;
    CNPCComponent& walking = Soldier({4.0f, 0.0f, 0.5f});
    walking.Reset();
    ASSERT_FLOAT_EQ(walking.GetGroundOffset(), 0.5f);
    walking.GetOwner()->SetPosition({4.0f, 0.0f, 0.0f});
    walking.OnMessage(CMotionComponent::kMessageMovementStep, nullptr);
    EXPECT_FLOAT_EQ(walking.GetOwner()->GetPosition().Z, 0.0f);
}

} // namespace
} // namespace tests
