// The soldier's action queue: fixed slots taken lowest first, the newest action in front, and the direct
// execution of runs (through an intermediate point, facing the target while strafing).
#include "AI/CNPCComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CWayPointObject.h"

#include "AITestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace tests {
namespace {

using vantor::core::vector3df;

// Drives the queue through its Add methods and Update, then reads it back in two ways: by place,
// which gives the order, and by the mask of used slots, which gives the storage.
class NpcActionQueueTest : public AIWorldTest {
protected:
    // The NPC gets no state set here, so a test that needs named rows adds one itself, as the jump
    // test does.
    CNPCComponent& MakeNpc() {
        CGameObject& object = Enemy({0.0f, 0.0f, 0.0f});
        object.Init(nullptr);
        return *Npc(object);
    }
    // Place 0 is the front of the queue, so the expected lists read newest first. A place is not a
    // slot number.
    static std::vector<int32_t> Types(const CNPCComponent& npc) {
        std::vector<int32_t> types;
        for (int place = 0; place < npc.GetActionCount(); ++place) {
            types.push_back(npc.GetQueuedAction(place)->type);
        }
        return types;
    }
};

TEST_F(NpcActionQueueTest, TheNewestGoesFirstAndSlotsAreReusedLowestFirst) {
    CNPCComponent& npc = MakeNpc();
    EXPECT_TRUE(npc.IsFrontActionType(NPCAction::TYPE_NONE)) << "an empty queue holds type 0";
    EXPECT_FALSE(npc.IsActionPending());
    ASSERT_TRUE(npc.AddTeleport(0));
    ASSERT_TRUE(npc.AddFullBodyTransition(-1, 0, 0));
    ASSERT_TRUE(npc.AddTurnToObject(player));
    EXPECT_EQ(Types(npc), (std::vector<int32_t>{NPCAction::TYPE_TURN, NPCAction::TYPE_FULL_BODY_TRANSITION,
                                                 NPCAction::TYPE_TELEPORT}));
    // One bit per slot: slots 0, 1 and 2 give 1 + 2 + 4 = 7.
    EXPECT_EQ(npc.GetUsedSlots(), 0x7u);

    npc.Update(16); // the turn is done at once and leaves its slot (2)
    EXPECT_EQ(npc.GetUsedSlots(), 0x3u);
    ASSERT_TRUE(npc.AddTeleport(0));
    // The freed slot 2 is taken again, which gives 7; moving on to slot 3 would give 0xB.
    EXPECT_EQ(npc.GetUsedSlots(), 0x7u);
    // Three live actions and these five fill all eight slots.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(npc.AddTeleport(i));
    }
    EXPECT_FALSE(npc.AddTeleport(9)) << "eight live actions";
    EXPECT_EQ(npc.GetActionCount(), CNPCComponent::kActionSlots);
    npc.ClearActions(true);
    EXPECT_EQ(npc.GetActionCount(), 0);
    EXPECT_EQ(npc.GetUsedSlots(), 0u);
}

TEST_F(NpcActionQueueTest, AHeldFrontPausesTheQueueUntilResumed) {
    CNPCComponent& npc = MakeNpc();
    npc.AddTeleport(1);
    npc.AddTeleport(2);
    npc.HoldFrontAction();
    EXPECT_FALSE(npc.IsActionPending());
    npc.Update(16);
    EXPECT_EQ(npc.GetActionCount(), 2) << "nothing runs behind a held front";
    npc.ResumeHeldAction();
    EXPECT_EQ(npc.GetQueuedAction(0)->status, NPCAction::STATUS_RESTART);
    EXPECT_TRUE(npc.IsActionPending());
    // One update finishes one teleport, so the second is still queued afterwards.
    npc.Update(16);
    EXPECT_EQ(npc.GetActionCount(), 1);
}

TEST_F(NpcActionQueueTest, AJumpNeedsItsTakeOffRowAndTwoFreeSlots) {
    CNPCComponent& npc = MakeNpc();
    CWayPointObject landing(1, {0.0f, 5.0f, -3.0f});
    EXPECT_FALSE(npc.AddJumpToWaypoint(landing, -1)) << "no take-off row";
    CGameObject& owner = *npc.GetOwner();
    // The take-off row is found by its name, and its place in this list, 1, is the row the queued
    // transition must carry.
    AddComponent(owner, COMPONENT_STATE_SET, &Keep(States({"Idle", "JumpUpDownStart"})));
    for (int i = 0; i < 7; ++i) {
        npc.AddTeleport(i);
    }
    EXPECT_FALSE(npc.AddJumpToWaypoint(landing, -1)) << "one free slot";
    // The refused jump leaves nothing behind: neither of its two actions enters the queue alone.
    EXPECT_EQ(npc.GetActionCount(), 7);
    npc.ClearActions(true);
    ASSERT_TRUE(npc.AddJumpToWaypoint(landing, -1));
    // The transition is in front, so the take-off runs before the flight.
    EXPECT_EQ(Types(npc), (std::vector<int32_t>{NPCAction::TYPE_FULL_BODY_TRANSITION,
                                                 NPCAction::TYPE_JUMP_TO_WAYPOINT}));
    EXPECT_EQ(npc.GetQueuedAction(0)->row, 1);
    // The take-off, then a flight of sqrt((5 / 1.2 + 3) * 2 / 9.8) jump units (about 605 ms).
    npc.Update(16);
    // Even with the update above, 37 * 16 = 592 ms is short of the 605; the three frames after
    // this loop bring it to 640.
    for (int frame = 0; frame < 36; ++frame) {
        npc.Update(16);
    }
    EXPECT_NE(owner.GetPosition(), landing.GetPosition()) << "still in the air";
    for (int frame = 0; frame < 3; ++frame) {
        npc.Update(16);
    }
    EXPECT_EQ(owner.GetPosition(), landing.GetPosition());
    EXPECT_EQ(npc.GetActionCount(), 0);
}

TEST_F(NpcActionQueueTest, ARunPassesItsIntermediatePointAndAStrafeFacesTheTarget) {
    CNPCComponent& npc = MakeNpc();
    CGameObject& owner = *npc.GetOwner();
    // The last argument is the intermediate point, straight ahead along y; the destination lies to
    // its side along x.
    npc.AddRunToWaypoint({4.0f, 4.0f, 0.0f}, nullptr, 4096, -1, {0.0f, 4.0f, 0.0f});
    npc.Update(500); // 2 of the 4 units to the intermediate point
    EXPECT_EQ(owner.GetPosition(), vector3df(0.0f, 2.0f, 0.0f));
    // At 4 units a second, the distance left over at the intermediate point is spent in the same
    // update and not lost.
    npc.Update(1000); // 2 more to it, then 2 on towards the destination
    EXPECT_EQ(owner.GetPosition(), vector3df(2.0f, 4.0f, 0.0f));
    EXPECT_NEAR(owner.GetForwardAxis().X, 1.0f, 1e-4f);
    // This step could cover 4 units but only 2 remain: the run stops on its destination and leaves
    // the queue.
    npc.Update(1000);
    EXPECT_EQ(owner.GetPosition(), vector3df(4.0f, 4.0f, 0.0f));
    EXPECT_EQ(npc.GetActionCount(), 0);

    // The player stands at the origin: a strafe to the side keeps looking at it.
    npc.ChangeTarget(player);
    CWayPointObject side(2, {8.0f, 4.0f, 0.0f});
    npc.AddStrafeToWaypoint(side, false, 0);
    npc.Update(250);
    EXPECT_EQ(owner.GetPosition(), vector3df(5.0f, 4.0f, 0.0f));
    // The move is along +x while the player lies back towards the origin, so facing the way it
    // moves would give about -0.78 here instead of 1.
    const vector3df toPlayer = (player->GetPosition() - owner.GetPosition()).normalize();
    EXPECT_NEAR(owner.GetForwardAxis().dotProduct(toPlayer), 1.0f, 1e-4f);
}

} // namespace
} // namespace tests
