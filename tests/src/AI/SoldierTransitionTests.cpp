// Full-body transitions that move the soldier by their rows' root motion: stretched per axis, turned into a
// frame of their own, free or on the mesh; the jump over cover and the roll onto low cover built on them.
#include "AI/CNPCComponent.h"
#include "AI/NPCAction.h"
#include "Navigation/CCoverPoint.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/Records/CComponentBuiltinCover.h"

#include "tests/src/AI/SoldierTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace tests {
namespace {

class SoldierTransitionTest : public SoldierTest {
protected:
    void TearDown() override {
        objects.clear();
        SoldierTest::TearDown();
    }
    // A soldier of the template at the position, facing the yaw (0 looks along +Y).
    CNPCComponent& Placed(int32_t templateId, const vector3df& position, float yaw) {
        CNPCComponent& npc = Soldier(templateId);
        npc.GetOwner()->SetPosition(position);
        npc.GetOwner()->SetRotation(0.0f, 0.0f, yaw);
        npc.GetOwner()->SetActive(true);
        return npc;
    }
    static GroundNavigationComponent& Navigation(const CNPCComponent& npc) {
        return *static_cast<GroundNavigationComponent*>(npc.GetOwner()->GetComponent(COMPONENT_GROUND_NAVIGATION));
    }
    // Frames of 33 ms of the whole soldier (its animation tells its navigation the root motion) until its
    // queue is empty; false when it never empties. Two frames of no time first start the front row and let
    // the full body blend in, so that none of the row's motion goes to the blend.
    static bool PlayQueue(CNPCComponent& npc) {
        npc.GetOwner()->Update(0);
        npc.GetOwner()->Update(0);
        for (int frame = 0; frame < 60; ++frame) {
            npc.GetOwner()->Update(33);
            if (npc.GetActionCount() == 0) {
                return true;
            }
        }
        return false;
    }
    // A low cover point at the position; jumpable ones are `depth` across.
    CCoverPoint& Cover(const vector3df& position, bool jumpable, float depth = 0.0f) {
        CContainerCoverPoint entry;
        entry.position = position;
        entry.flags = {true, jumpable, true, true};
        points.push_back(std::make_unique<CCoverPoint>(&wall, static_cast<int32_t>(points.size())));
        points.back()->Setup(entry, vantor::core::matrix4(), vantor::core::matrix4(), {1.0f, depth, 1.0f});
        return *points.back();
    }
    static void ExpectNear(const vector3df& actual, const vector3df& expected, const char* what) {
        EXPECT_NEAR(actual.X, expected.X, 0.05f) << what;
        EXPECT_NEAR(actual.Y, expected.Y, 0.05f) << what;
        EXPECT_NEAR(actual.Z, expected.Z, 0.05f) << what;
    }

    CGameObject& wall = MakeObject(7);
    std::vector<std::unique_ptr<CCoverPoint>> points;
};

// The flags of a transition choose how root motion moves the body: on the mesh, free, or in the action's own
// frame; a scaled one stretches each axis of the motion while it runs, and the next frame after it has ended
// the factors are back to one. A transition without a row ends at once and leaves the navigation alone.
TEST_F(SoldierTransitionTest, TheFlagsChooseHowTheRowsRootMotionMovesTheBody) {
    const quaternion quarterTurn(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
    struct SCase {
        const char* what;
        uint32_t flags;
        bool scaled;
        bool turned;
        int32_t moveMode;
    };
    const SCase cases[] = {
        {"on the mesh", 0x400, false, false, 2},
        {"free", 0x4400, false, false, 3},
        {"stretched on the mesh", 0x400, true, false, 2},
        {"stretched and turned", 0x400, true, true, 4},
        {"not moved by its root motion", 0x0, true, false, 1},
    };
    for (const SCase& c : cases) {
        CNPCComponent& npc = Placed(kMover, {0.0f, 0.0f, 0.0f}, 0.0f);
        GroundNavigationComponent& navigation = Navigation(npc);
        const int32_t initialMode = navigation.GetMoveMode();
        const int32_t row = npc.AnimRow(NPCAnim::BattleCry);
        const vector3df scale(2.0f, 3.0f, 1.0f);
        if (c.turned) {
            ASSERT_TRUE(npc.AddFullBodyTransitionTo(row, c.flags, 0, scale, quarterTurn));
        } else if (c.scaled) {
            ASSERT_TRUE(npc.AddFullBodyTransitionScaled(row, c.flags, 0, scale));
        } else {
            ASSERT_TRUE(npc.AddFullBodyTransition(row, c.flags, 0));
        }
        npc.GetOwner()->Update(33);
        EXPECT_EQ(navigation.GetMoveMode(), (c.flags & 0x400) != 0 ? c.moveMode : initialMode) << c.what;
        EXPECT_EQ(navigation.IsMoving(), (c.flags & 0x400) != 0) << c.what;
        const vector3df expectedScale = c.scaled ? scale : vector3df(1.0f, 1.0f, 1.0f);
        EXPECT_EQ(navigation.GetRootMotionAxisScale(), expectedScale) << c.what;
        if (c.turned) {
            EXPECT_EQ(navigation.GetReferenceFrame(), quarterTurn) << c.what;
        }
        ASSERT_TRUE(PlayQueue(npc)) << c.what;
        npc.GetOwner()->Update(33);
        EXPECT_EQ(navigation.GetRootMotionAxisScale(), vector3df(1.0f, 1.0f, 1.0f)) << c.what;
    }

    CNPCComponent& npc = Placed(kMover, {0.0f, 0.0f, 0.0f}, 0.0f);
    GroundNavigationComponent& navigation = Navigation(npc);
    const int32_t mode = navigation.GetMoveMode();
    ASSERT_TRUE(npc.AddFullBodyTransitionTo(-1, 0x400, 0, {2.0f, 2.0f, 2.0f}, quarterTurn));
    npc.GetOwner()->Update(33);
    EXPECT_EQ(npc.GetActionCount(), 0) << "no row: over at once";
    EXPECT_EQ(navigation.GetMoveMode(), mode);
    EXPECT_FALSE(navigation.IsMoving());
    ExpectNear(npc.GetOwner()->GetPosition(), {0.0f, 0.0f, 0.0f}, "no row moves nothing");
}

// A blow's transition keeps the soldier facing its target while the row plays, wherever the target goes;
// without that flag the body keeps the facing it had.
TEST_F(SoldierTransitionTest, AMeleeBlowKeepsFacingItsTarget) {
    struct SCase {
        uint32_t flags;
        bool follows;
    };
    for (const SCase& c : {SCase{0x201400, true}, SCase{0x200400, false}}) {
        SCOPED_TRACE(c.flags);
        CNPCComponent& npc = Placed(kSoldier, {0.0f, 0.0f, 0.0f}, 0.0f);
        player->SetPosition({5.0f, 0.0f, 0.0f});
        player->SetActive(true);
        npc.ChangeTarget(player);
        ASSERT_TRUE(npc.AddFullBodyTransition(npc.AnimRow(NPCAnim::AttackMelee), c.flags, 4));
        npc.GetOwner()->Update(33);
        ExpectNear(npc.GetOwner()->GetForwardAxis(), c.follows ? vector3df(1, 0, 0) : vector3df(0, 1, 0), "turned");
        player->SetPosition({0.0f, -5.0f, 0.0f});
        npc.GetOwner()->Update(33);
        ASSERT_EQ(npc.GetActionCount(), 1) << "the blow still plays";
        ExpectNear(npc.GetOwner()->GetForwardAxis(), c.follows ? vector3df(0, -1, 0) : vector3df(0, 1, 0),
                   "turned again");
    }
}

// Over the cover the jump's forward root motion is stretched to the cover's depth: whichever way the soldier
// faces, it lands that far ahead of where it jumped, facing as before.
TEST_F(SoldierTransitionTest, TheJumpOverCoverLandsTheCoversDepthAhead) {
    struct SCase {
        float yaw;
        float depth;
        bool left;
    };
    for (const SCase& c : {SCase{0.0f, 2.5f, false}, SCase{90.0f, 0.5f, true}, SCase{-135.0f, 4.0f, false}}) {
        SCOPED_TRACE(c.yaw);
        CNPCComponent& npc = Placed(kMover, {1.0f, 2.0f, 0.0f}, c.yaw);
        const vector3df start = npc.GetOwner()->GetPosition();
        const vector3df forward = npc.GetOwner()->GetForwardAxis();
        CCoverPoint& point = Cover(start, true, c.depth);
        npc.SetCoverPoint(&point);
        npc.SetPosture(CNPCComponent::POSTURE_COVER);
        npc.SetCoverLeft(c.left);
        npc.AddExitCover(true, &point);
        const NPCAction* jump = npc.GetQueuedAction(0);
        ASSERT_NE(jump, nullptr);
        EXPECT_EQ(jump->type, NPCAction::TYPE_FULL_BODY_TRANSITION);
        EXPECT_EQ(jump->row, npc.AnimRow(c.left ? NPCAnim::JumpOverCoverFromCoverLeft
                                                : NPCAnim::JumpOverCoverFromCoverRight));
        // The test clips walk the root one unit forward.
        EXPECT_EQ(jump->motionScale, vector3df(1.0f, c.depth, 1.0f));
        EXPECT_TRUE(Navigation(npc).GetFirstMove()) << "it comes back onto the mesh after landing";

        ASSERT_TRUE(PlayQueue(npc));
        EXPECT_EQ(Navigation(npc).GetMoveMode(), 3) << "free of the mesh over the cover";
        ExpectNear(npc.GetOwner()->GetPosition(), start + forward * c.depth, "landed");
        ExpectNear(npc.GetOwner()->GetForwardAxis(), forward, "facing kept");
    }
}

// The crouched roll's sideways root motion is stretched to the point's distance and turned towards it, so the
// roll lands on the point in any direction from either side's row; the point is held again. A point under
// the soldier leaves nothing to stretch: the roll plays in place.
TEST_F(SoldierTransitionTest, TheRollOntoLowCoverLandsOnThePointInAnyDirection) {
    struct SCase {
        vector3df point;
        float yaw;
        bool left;
    };
    const SCase cases[] = {
        {{3.0f, 0.0f, 0.0f}, 0.0f, false},  {{3.0f, 0.0f, 0.0f}, 0.0f, true},   {{0.0f, 4.0f, 0.0f}, 0.0f, false},
        {{-2.0f, -2.0f, 0.0f}, 0.0f, true}, {{-1.0f, 2.5f, 0.0f}, 60.0f, false}, {{0.0f, 0.0f, 0.0f}, 30.0f, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.X << ", " << c.point.Y << (c.left ? " left" : " right"));
        CNPCComponent& npc = Placed(kMover, {0.0f, 0.0f, 0.0f}, c.yaw);
        const vector3df forward = npc.GetOwner()->GetForwardAxis();
        CCoverPoint& point = Cover(c.point, false);
        npc.SetCoverPoint(&point);
        npc.SetPosture(CNPCComponent::POSTURE_CROUCH);
        npc.SetCoverLeft(c.left);
        ASSERT_TRUE(npc.AddRollToLowCover());
        const NPCAction* roll = npc.GetQueuedAction(0);
        ASSERT_NE(roll, nullptr);
        EXPECT_EQ(roll->type, NPCAction::TYPE_FULL_BODY_TRANSITION);
        EXPECT_EQ(roll->row, npc.AnimRow(c.left ? NPCAnim::RollLowCoverLeft : NPCAnim::RollLowCoverRight));
        EXPECT_EQ(roll->flags & 0x48000u, 0x48000u) << "stretched and turned";
        EXPECT_NEAR(roll->motionScale.X, c.point.getLength() / tools::kSoldierLowCoverRollLength, 1e-4f);
        EXPECT_EQ(npc.GetCoverPoint(), &point);
        EXPECT_EQ(point.GetOccupant(), npc.GetOwner());

        ASSERT_TRUE(PlayQueue(npc));
        ExpectNear(npc.GetOwner()->GetPosition(), c.point, "on the point");
        ExpectNear(npc.GetOwner()->GetForwardAxis(), forward, "facing kept");
        EXPECT_FALSE(Navigation(npc).IsMoving()) << "stopped at the end";
    }
}

// With the usual 200 ms blend the row fades in over its first frames while the row before it fades out; the
// body still goes exactly where the move was built to take it, since only the row's own motion moves it.
TEST_F(SoldierTransitionTest, UnderTheUsualBlendTheCoverMovesStillLandOnTheirPoints) {
    struct SCase {
        const char* what;
        bool jump;
        vector3df point;
        bool left;
    };
    const SCase cases[] = {
        {"jump over 2.5", true, {0.0f, 2.5f, 0.0f}, false},
        {"jump over 0.5", true, {0.0f, 0.5f, 0.0f}, true},
        {"roll right", false, {3.0f, 0.0f, 0.0f}, false},
        {"roll left, back and across", false, {-2.0f, -2.0f, 0.0f}, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CNPCComponent& npc = Placed(kBlendedMover, {0.0f, 0.0f, 0.0f}, 0.0f);
        // It has stood a while: its idle plays fully before the move starts.
        for (int frame = 0; frame < 10; ++frame) {
            npc.GetOwner()->Update(33);
        }
        const vector3df start = npc.GetOwner()->GetPosition();
        const vector3df forward = npc.GetOwner()->GetForwardAxis();
        CCoverPoint& point = Cover(c.jump ? start : start + c.point, c.jump, c.point.getLength());
        npc.SetCoverPoint(&point);
        npc.SetCoverLeft(c.left);
        if (c.jump) {
            npc.SetPosture(CNPCComponent::POSTURE_COVER);
            npc.AddExitCover(true, &point);
        } else {
            npc.SetPosture(CNPCComponent::POSTURE_CROUCH);
            ASSERT_TRUE(npc.AddRollToLowCover());
        }
        ASSERT_NE(npc.GetQueuedAction(0), nullptr);
        ASSERT_EQ(npc.GetQueuedAction(0)->type, NPCAction::TYPE_FULL_BODY_TRANSITION);
        int frames = 0;
        while (npc.GetActionCount() > 0 && frames < 60) {
            npc.GetOwner()->Update(33);
            ++frames;
        }
        ASSERT_EQ(npc.GetActionCount(), 0);
        ExpectNear(npc.GetOwner()->GetPosition(), start + c.point, "landed");
        ExpectNear(npc.GetOwner()->GetForwardAxis(), forward, "facing kept");
    }
}

// Rows whose clips carry the body nowhere (a figure without root motion) cannot be stretched: the jump and
// the roll carry the soldier to their landing points over the row's length instead.
TEST_F(SoldierTransitionTest, WithoutRootMotionTheCoverMovesCarryTheBodyToTheirPoints) {
    CNPCComponent& jumper = Placed(kSoldier, {0.0f, 0.0f, 0.0f}, 0.0f);
    CCoverPoint& jumpable = Cover({0.0f, 0.0f, 0.0f}, true, 2.0f);
    jumper.SetCoverPoint(&jumpable);
    jumper.SetPosture(CNPCComponent::POSTURE_COVER);
    jumper.AddExitCover(true, &jumpable);
    ASSERT_NE(jumper.GetQueuedAction(0), nullptr);
    EXPECT_EQ(jumper.GetQueuedAction(0)->type, NPCAction::TYPE_FULL_BODY_TRANSITION_WITH_DESTINATION);
    // These rows hold their last frame, so the transitions stay at the front once they have arrived.
    PlayQueue(jumper);
    ExpectNear(jumper.GetOwner()->GetPosition(), {0.0f, 2.0f, 0.0f}, "over the cover");

    CNPCComponent& roller = Placed(kSoldier, {0.0f, 0.0f, 0.0f}, 0.0f);
    CCoverPoint& low = Cover({-3.0f, 1.0f, 0.0f}, false);
    roller.SetCoverPoint(&low);
    roller.SetPosture(CNPCComponent::POSTURE_CROUCH);
    ASSERT_TRUE(roller.AddRollToLowCover());
    ASSERT_NE(roller.GetQueuedAction(0), nullptr);
    EXPECT_EQ(roller.GetQueuedAction(0)->type, NPCAction::TYPE_FULL_BODY_TRANSITION_WITH_DESTINATION);
    PlayQueue(roller);
    ExpectNear(roller.GetOwner()->GetPosition(), {-3.0f, 1.0f, 0.0f}, "on the point");
}

} // namespace
} // namespace tests
