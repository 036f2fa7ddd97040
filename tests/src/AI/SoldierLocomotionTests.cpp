// The soldier's locomotion blends on the walkable test level: a run leans into its heading and speeds up on the
// "Move" blender (or plays its run row at the velocity's pace without one), a strafe feeds its velocity in the
// soldier's own frame to "DirMove" at a blend speed chosen by the path's length and tells the peers; and the
// queued super-speed run, invulnerable and distorted on its way, itself again when it arrives or is cut short; and
// the teleport's facing.
// Each frame drives the soldier's behaviour alone with the navigation's velocity set by the test, so the
// soldier's facing and its velocity are known.
#include "AI/CNPCComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CWayPointObject.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/Records/CComponentAnimated.h"
#include "Player/CHealthComponent.h"

#include "tests/src/Multiplayer/QueuedNpcCommands.h"
#include "tests/src/AI/SoldierMindWorld.h"
#include "tests/src/Anim/AnimatedObjectData.h"
#include "tests/src/Multiplayer/HostedSession.h"
#include "tools/bdae/AnimationDatabase.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace tests {
namespace {

// The locomotion side under "MoveSelect" (the legs under "LowerBody" with the strafe blend, or the strafe
// directions, beside the idle-action layer, and the run blend) and the full-body pair; each blender only when
// asked for.
std::string LocomotionTree(bool withMove, bool withDirMove, bool withRunDirections) {
    std::string dirMove =
        withDirMove ? R"(<node name="DirMove" type="blend2d"><animator name="d0"/><animator name="d1"/><animator name="d2"/></node>)"
                    : "";
    if (withRunDirections) {
        dirMove += R"(<node name="Run" type="directional"><animator name="r0"/><animator name="r1"/></node>)";
    }
    const std::string move =
        withMove ? R"(<node name="Move" type="blend2d"><animator name="m0"/><animator name="m1"/><animator name="m2"/></node>)"
                 : "";
    return R"(<root name="AnimRoot" type="blend"><node name="MoveSelect" type="blend">
        <node name="LowerBody" type="blend"><animator name="IdleAction"/>)" +
           dirMove + "</node>" + move + R"(</node>
        <node name="NonInterruptibleRoot" type="blend">
          <animator name="NonInterruptible1"/><animator name="NonInterruptible2"/>
        </node></root>)";
}

// The transitions, and the blenders' planes: the strafe blend stands at the origin, strafes right at x 4 and
// runs ahead at y 4; the run blend runs upright at speeds 2 and 5 and leans right at x 4. The strafe directions'
// angles turn anticlockwise from ahead: ahead, left (running fast), back (standing), right.
constexpr const char* kLocomotionStates = R"(<statetree>
  <node name="AnimRoot" time="200"/><node name="MoveSelect" time="200"/><node name="LowerBody" time="200"/>
  <node name="NonInterruptibleRoot" time="200"/>
  <node name="DirMove">
    <blendPos idx="1" pos="0,0" s="Idle"/><blendPos idx="2" pos="4,0" s="StrafeRight"/>
    <blendPos idx="3" pos="0,4" s="StrafeAhead"/><blendTri indices="0 1 2"/>
  </node>
  <node name="Move">
    <blendPos idx="1" pos="0,2" s="Run"/><blendPos idx="2" pos="4,2" s="RunLeanRight"/>
    <blendPos idx="3" pos="0,5" s="RunFast"/><blendTri indices="0 1 2"/>
  </node>
  <node name="Run"><default_direction v="0,1,0"/><direction state="StrafeAhead" angle="0"/>
    <direction state="RunFast" angle="90"/><direction state="Idle" angle="180"/>
    <direction state="StrafeRight" angle="270"/></node>
</statetree>)";

const std::vector<std::string> kLocomotionRows = {"Idle",        "Run",         "RunLeanRight",    "RunFast",
                                                  "StrafeRight", "StrafeAhead", "SuperSpeedStart", "SuperSpeed"};

class SoldierLocomotionTest : public SoldierMindTest {
protected:
    void SetUp() override {
        SoldierMindTest::SetUp();
        // Speeds 2 to 5; the lean turns at 3 a second at the lowest speed and 9 at the highest, returns at half
        // that, stops the acceleration from 2 on; accelerates by 1 and decelerates by 4 a second.
        body.turnRates = {2.0f, 5.0f, 3.0f, 9.0f, 0.5f, 2.0f, 1.0f, 4.0f};
        body.superSpeedRate = 10.0f;
    }
    // A soldier of the test level at the position, facing +Y, whose animation tree has the blenders asked for.
    CGameObject& Runner(const vector3df& position, bool withMove, bool withDirMove, bool withRunDirections = false) {
        std::vector<SClipBounds> clips;
        for (const std::string& row : kLocomotionRows) {
            clips.push_back({row, 0, 1000});
        }
        const std::string file = "runner" + std::to_string(++files) + ".bdae";
        WriteData(file, tools::WriteAnimationDatabase(ClipAnimation(clips)));
        WriteData(file + ".xml", LocomotionTree(withMove, withDirMove, withRunDirections));
        WriteData(file + ".states.xml", kLocomotionStates);
        CComponentAnimated animated = AnimatedData(file);
        animated.treeFile = (file + ".xml").c_str();
        CComponentStateSet table = States(kLocomotionRows);
        for (CContainerState& state : table.states) {
            state.animations[0].speed = 1.0f;
            state.loop = true;
        }
        table.stateTreeFile = (file + ".states.xml").c_str();

        CGameObject& object = MakeObject(80);
        object.SetTargetClass(3);
        object.SetTeam(3);
        object.SetPosition(position);
        Healthy(object);
        AddComponent(object, COMPONENT_ACTORS_COLLISION, &capsule);
        AddComponent(object, COMPONENT_AWARENESS, &sight);
        AddComponent(object, COMPONENT_ANIMATED, &Keep(animated));
        AddComponent(object, COMPONENT_STATE_SET, &Keep(table));
        AddComponent(object, COMPONENT_GROUND_NAVIGATION, &walking);
        AddComponent(object, COMPONENT_NPC, &Keep(body));
        object.Init(&zone);
        object.SetActive(true);
        object.LoadSceneNode();
        level.PreUpdate();
        return object;
    }
    static CStatesSetComponent& StatesOf(const CGameObject& object) {
        return *static_cast<CStatesSetComponent*>(object.GetComponent(COMPONENT_STATE_SET));
    }
    static CAnimationComponent& AnimationOf(const CGameObject& object) {
        return *static_cast<CAnimationComponent*>(object.GetComponent(COMPONENT_ANIMATED));
    }
    static GroundNavigationComponent& NavigationOf(const CGameObject& object) {
        return *static_cast<GroundNavigationComponent*>(object.GetComponent(COMPONENT_GROUND_NAVIGATION));
    }
    // Frames of the soldier's behaviour alone: it faces +Y (turned by the yaw) and the navigation's velocity is
    // the given one.
    static void Drive(CGameObject& soldier, const vector3df& velocity, int frames = 1, float yaw = 0.0f) {
        for (int frame = 0; frame < frames; ++frame) {
            soldier.SetRotation(0.0f, 0.0f, yaw);
            NavigationOf(soldier).SetMoveDir(velocity);
            Npc(soldier)->Update(33);
        }
    }
    CWayPointObject& Waypoint(int32_t id, const vector3df& position) {
        auto* waypoint = new CWayPointObject(id, position);
        zone.AddWaypoint(waypoint);
        waypoint->Init(&zone);
        return *waypoint;
    }
    // The state the blender's input layer plays.
    int32_t InputRow(const CGameObject& soldier, const char* layer) const {
        return StatesOf(soldier).GetCurrentState(AnimationOf(soldier).FindLayer(layer));
    }
    int32_t Row(const CGameObject& soldier, const char* name) const { return StatesOf(soldier).FindState(name); }
    // The legs leave locomotion ("LowerBody" at 0): the next strafe starts its blend over.
    static void LegsOffLocomotion(const CGameObject& soldier) {
        CStatesSetComponent& states = StatesOf(soldier);
        states.SetTransitionWeight(states.FindTransitional("LowerBody"), 0.0f, 0);
    }

    CComponentNPC body;
    int files = 0;
};

// From standing with its velocity to its right, the run starts leaning by the heading and turns further at the
// lowest speed's rate; leaning past the data's limit it does not speed up. Heading ahead again, the lean returns
// at half the rate, then the speed rises to the velocity's share of the run's speed and falls when it stops.
TEST_F(SoldierLocomotionTest, ARunLeansIntoItsHeadingAndSpeedsUpOnlyWhileUpright) {
    CGameObject& soldier = Runner({5.0f, 5.0f, 0.0f}, true, false);
    CNPCComponent& npc = *Npc(soldier);
    soldier.SetRotation(0.0f, 0.0f, 0.0f);
    const vector3df right = soldier.GetRightAxis();
    const vector3df ahead = soldier.GetForwardAxis();
    ASSERT_TRUE(npc.AddRunToWaypoint({25.0f, 5.0f, 0.0f}, &zone, 0, -1, {}));
    const int32_t before = InputRow(soldier, "m0");

    Drive(soldier, right);
    ASSERT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_RUN_TO_WAYPOINT);
    // 90 degrees: 2.7 at the start, then 3 a second towards 3.6 for one frame.
    EXPECT_NEAR(npc.GetRunBlendLean(), 2.7f + 0.099f, 1e-4f);
    EXPECT_FLOAT_EQ(npc.GetRunBlendSpeed(), 2.0f) << "leaning past 2 holds the speed";
    EXPECT_NE(InputRow(soldier, "m0"), before) << "the run blend took the point";
    EXPECT_EQ(InputRow(soldier, "m0"), Row(soldier, "Run"));

    Drive(soldier, right, 20);
    EXPECT_FLOAT_EQ(npc.GetRunBlendLean(), 3.6f) << "the lean stops at the heading's";
    EXPECT_FLOAT_EQ(npc.GetRunBlendSpeed(), 2.0f);

    Drive(soldier, ahead, 30);
    EXPECT_NEAR(npc.GetRunBlendLean(), 3.6f - 30 * 0.0495f, 1e-3f) << "back at 1.5 a second";
    EXPECT_FLOAT_EQ(npc.GetRunBlendSpeed(), 2.0f);

    Drive(soldier, ahead, 200);
    EXPECT_FLOAT_EQ(npc.GetRunBlendLean(), 0.0f);
    EXPECT_FLOAT_EQ(npc.GetRunBlendSpeed(), 5.0f) << "the whole velocity at the run's speed";

    Drive(soldier, ahead * 0.5f, 2);
    EXPECT_NEAR(npc.GetRunBlendSpeed(), 5.0f - 2 * 0.132f, 1e-4f) << "down at 4 a second towards 2.5";
    Drive(soldier, ahead * 0.5f, 30);
    EXPECT_FLOAT_EQ(npc.GetRunBlendSpeed(), 2.5f);
}

// Without the run blend the run row plays on the full-body layer at the velocity's pace, within 0.2 and 1.25.
TEST_F(SoldierLocomotionTest, WithoutTheRunBlendTheRunRowKeepsThePaceOfTheVelocity) {
    CGameObject& soldier = Runner({5.0f, 5.0f, 0.0f}, false, false);
    CNPCComponent& npc = *Npc(soldier);
    ASSERT_TRUE(npc.AddRunToWaypoint({25.0f, 5.0f, 0.0f}, &zone, 0, -1, {}));
    struct Case {
        float velocity;
        float pace;
    };
    for (const Case& test : {Case{0.1f, 0.2f}, Case{0.8f, 0.8f}, Case{1.0f, 1.0f}, Case{2.0f, 1.25f}}) {
        Drive(soldier, soldier.GetForwardAxis() * test.velocity);
        ASSERT_EQ(StatesOf(soldier).GetCurrentState(npc.GetFullBodyLayer()), Row(soldier, "Run"));
        EXPECT_FLOAT_EQ(AnimationOf(soldier).GetLayerSpeed(npc.GetFullBodyLayer()), test.pace) << test.velocity;
    }
    EXPECT_FLOAT_EQ(npc.GetRunBlendSpeed(), 2.0f) << "no run blend to ease";
}

// A strafe aims at a blend speed by its path's length (the lowest up to 1 unit, the highest from 4 on); with the
// legs off locomotion it starts over at the lowest speed, else it goes on from its present one, easing up at 1.5 a
// second. It keeps its weapons going.
TEST_F(SoldierLocomotionTest, AStrafesBlendSpeedFollowsItsPathLength) {
    struct Case {
        float x;
        float aimed;
    };
    int32_t id = 60;
    for (const Case& test : {Case{5.5f, 2.0f}, Case{7.0f, 3.0f}, Case{8.0f, 4.0f}, Case{15.0f, 5.0f}}) {
        CGameObject& soldier = Runner({5.0f, 5.0f, 0.0f}, false, true);
        CNPCComponent& npc = *Npc(soldier);
        LegsOffLocomotion(soldier);
        ASSERT_TRUE(npc.AddStrafeToWaypoint(Waypoint(++id, {test.x, 5.0f, 0.0f}), false, 0));
        Drive(soldier, soldier.GetRightAxis());
        ASSERT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_STRAFE_TO_WAYPOINT) << test.x;
        ASSERT_NE(npc.GetQueuedAction(0), nullptr);
        EXPECT_FLOAT_EQ(npc.GetQueuedAction(0)->targetSpeed, test.aimed) << test.x;
        // Started over at 2: one frame up at 1.5 a second, none when 2 is aimed at.
        EXPECT_FLOAT_EQ(npc.GetMoveSpeed(), test.aimed > 2.0f ? 2.0f + 0.0495f : 2.0f) << test.x;
        EXPECT_EQ(npc.GetNoFireFrames(), -1) << "a strafe does not stop the weapons";
        EXPECT_FALSE(NavigationOf(soldier).GetFaceMoveDirection());
    }
    // Legs on locomotion (as a fresh soldier's are): the speed goes on from where it stood, here 0.
    CGameObject& walking = Runner({5.0f, 5.0f, 0.0f}, false, true);
    ASSERT_TRUE(Npc(walking)->AddStrafeToWaypoint(Waypoint(++id, {15.0f, 5.0f, 0.0f}), false, 0));
    Drive(walking, walking.GetRightAxis());
    EXPECT_FLOAT_EQ(Npc(walking)->GetMoveSpeed(), 0.0495f);
}

// The strafe blend takes the velocity in the soldier's own frame: to its right the strafe to the right leads, ahead
// the strafe ahead.
TEST_F(SoldierLocomotionTest, TheStrafeBlendTakesTheVelocityInTheSoldiersFrame) {
    CGameObject& soldier = Runner({5.0f, 5.0f, 0.0f}, true, true);
    CNPCComponent& npc = *Npc(soldier);
    ASSERT_TRUE(npc.AddStrafeToWaypoint(Waypoint(70, {15.0f, 5.0f, 0.0f}), false, 0));
    LegsOffLocomotion(soldier);
    CStatesSetComponent& states = StatesOf(soldier);
    const int dirMove = states.FindBlend2D("DirMove");
    ASSERT_GE(dirMove, 0);
    Drive(soldier, soldier.GetRightAxis());
    EXPECT_EQ(states.PickBlend2DCorner(dirMove), AnimationOf(soldier).FindLayer("d1"));
    EXPECT_EQ(InputRow(soldier, "d1"), Row(soldier, "StrafeRight"));
    Drive(soldier, soldier.GetForwardAxis());
    EXPECT_EQ(states.PickBlend2DCorner(dirMove), AnimationOf(soldier).FindLayer("d2"));
    EXPECT_FLOAT_EQ(npc.GetRunBlendSpeed(), 0.0f) << "a strafe leaves the run blend alone";
}

// Without "DirMove" the strafe's velocity, turned back by the soldier's yaw, picks the pair of strafe directions:
// ahead and to the right of the soldier, whichever way it faces, plays the strafes right and ahead; behind and to
// its right, standing and the strafe right.
TEST_F(SoldierLocomotionTest, WithoutTheStrafeBlendTheVelocityPicksTheStrafeDirections) {
    const float half = 0.70710678f;
    struct Case {
        float yaw;
        vector3df velocity;
        const char* first;
        const char* second;
    };
    int32_t id = 100;
    for (const Case& test : {Case{0.0f, {half, half, 0.0f}, "StrafeRight", "StrafeAhead"},
                             Case{90.0f, {-half, half, 0.0f}, "StrafeRight", "StrafeAhead"},
                             Case{0.0f, {half, -half, 0.0f}, "Idle", "StrafeRight"},
                             Case{180.0f, {-half, half, 0.0f}, "Idle", "StrafeRight"}}) {
        CGameObject& soldier = Runner({5.0f, 5.0f, 0.0f}, false, false, true);
        ASSERT_GE(StatesOf(soldier).FindDirectional("Run"), 0);
        ASSERT_TRUE(Npc(soldier)->AddStrafeToWaypoint(Waypoint(++id, {15.0f, 5.0f, 0.0f}), false, 0));
        Drive(soldier, test.velocity, 1, test.yaw);
        ASSERT_EQ(Npc(soldier)->GetBehaviorState(), CNPCComponent::STATE_STRAFE_TO_WAYPOINT);
        EXPECT_EQ(InputRow(soldier, "r0"), Row(soldier, test.first)) << test.yaw;
        EXPECT_EQ(InputRow(soldier, "r1"), Row(soldier, test.second)) << test.yaw;
    }
}

// The host tells its peers the strafe's two blend speeds when it starts; outside a session
// nothing is queued.
TEST_F(SoldierLocomotionTest, TheHostSendsTheStrafesBlendSpeeds) {
    CGameObject& soldier = Runner({5.0f, 5.0f, 0.0f}, false, true);
    CNPCComponent& npc = *Npc(soldier);
    LegsOffLocomotion(soldier);
    ASSERT_TRUE(npc.AddStrafeToWaypoint(Waypoint(80, {7.0f, 5.0f, 0.0f}), false, 0));
    {
        HostedSession session(true);
        session.RegisterNetObject(&soldier);
        Drive(soldier, soldier.GetRightAxis());
        std::vector<tests::QueuedNpcCommand> strafes;
        for (const tests::QueuedNpcCommand& command : tests::QueuedNpcCommands(session)) {
            if (command.type == CNPCComponent::kNpcCommandStrafeSpeeds) {
                strafes.push_back(command);
            }
        }
        ASSERT_EQ(strafes.size(), 1u);
        EXPECT_EQ(strafes[0].parameters.f1, 3.0f) << "aimed at";
        EXPECT_EQ(strafes[0].parameters.f2, 2.0f) << "the present speed";
    }
    CGameObject& alone = Runner({5.0f, 5.0f, 0.0f}, false, true);
    ASSERT_TRUE(Npc(alone)->AddStrafeToWaypoint(Waypoint(81, {7.0f, 5.0f, 0.0f}), false, 0));
    ASSERT_EQ(GameMpManager::Get(), nullptr);
    Drive(alone, alone.GetRightAxis());
    EXPECT_EQ(Npc(alone)->GetBehaviorState(), CNPCComponent::STATE_STRAFE_TO_WAYPOINT);
}

// The queued super-speed run turns to its point at once, plays its start row and cannot be hurt while it runs 10
// units at 10 a second; there it is vulnerable again and the queue is empty.
TEST_F(SoldierLocomotionTest, ASuperSpeedRunIsUnhurtUntilItArrives) {
    CGameObject& soldier = Runner({5.0f, 5.0f, 0.0f}, false, false);
    CNPCComponent& npc = *Npc(soldier);
    auto& health = *static_cast<CHealthComponent*>(soldier.GetComponent(COMPONENT_HEALTH));
    ASSERT_TRUE(npc.AddSuperSpeed({15.0f, 5.0f, 0.0f}, 0, 0));
    npc.Update(33);
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_SUPER_SPEED);
    EXPECT_TRUE(npc.IsSuperSpeedRunning());
    EXPECT_TRUE(health.IsInvulnerable());
    EXPECT_NEAR(soldier.GetForwardAxis().X, 1.0f, 1e-4f) << "facing its point at once";
    EXPECT_EQ(StatesOf(soldier).GetCurrentState(npc.GetFullBodyLayer()), Row(soldier, "SuperSpeedStart"));
    EXPECT_NEAR(soldier.GetPosition().X, 5.33f, 1e-4f);

    int frames = 1;
    for (; frames < 100 && npc.GetActionCount() > 0; ++frames) {
        npc.Update(33);
    }
    EXPECT_EQ(frames, 31) << "10 units at 0.33 a frame";
    EXPECT_EQ(soldier.GetPosition(), vector3df(15.0f, 5.0f, 0.0f));
    EXPECT_FALSE(npc.IsSuperSpeedRunning());
    EXPECT_FALSE(health.IsInvulnerable());
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_IDLE);
}

// A super-speed run cleared from the queue half-way, or a soldier pooled during one, is vulnerable again.
TEST_F(SoldierLocomotionTest, ASuperSpeedRunCutShortGivesBackItsInvulnerability) {
    CGameObject& cleared = Runner({5.0f, 5.0f, 0.0f}, false, false);
    CGameObject& pooled = Runner({5.0f, 6.0f, 0.0f}, false, false);
    for (CGameObject* soldier : {&cleared, &pooled}) {
        ASSERT_TRUE(Npc(*soldier)->AddSuperSpeed({15.0f, soldier->GetPosition().Y, 0.0f}, 0, 0));
        Npc(*soldier)->Update(33);
        ASSERT_TRUE(static_cast<CHealthComponent*>(soldier->GetComponent(COMPONENT_HEALTH))->IsInvulnerable());
    }
    Npc(cleared)->ClearActions(true);
    Npc(pooled)->Reset();
    for (CGameObject* soldier : {&cleared, &pooled}) {
        EXPECT_FALSE(Npc(*soldier)->IsSuperSpeedRunning());
        EXPECT_FALSE(static_cast<CHealthComponent*>(soldier->GetComponent(COMPONENT_HEALTH))->IsInvulnerable());
        EXPECT_LT(soldier->GetPosition().X, 6.0f) << "it stays where it was";
    }
}

// A teleport to a waypoint puts the soldier on the waypoint's point of the mesh at once, facing its target; the
// navigation keeps that facing instead of going on with the turn it had under way.
TEST_F(SoldierLocomotionTest, ATeleportFacesItsTargetAndTheNavigationKeepsThatFacing) {
    CGameObject& soldier = Runner({5.0f, 5.0f, 0.0f}, false, false);
    CNPCComponent& npc = *Npc(soldier);
    npc.ChangeTarget(player);
    NavigationOf(soldier).FacePoint({5.0f, -100.0f, 0.0f}, false, false);
    ASSERT_TRUE(npc.AddTeleportToWaypoint(Waypoint(90, {25.0f, 5.0f, 0.0f}), 0));
    for (int frame = 0; frame < 10; ++frame) {
        Frame(soldier);
    }
    EXPECT_EQ(soldier.GetPosition(), vector3df(25.0f, 5.0f, 0.0f));
    EXPECT_TRUE(NavigationOf(soldier).IsOnNavMesh(soldier.GetPosition()));
    EXPECT_EQ(soldier.GetZone(), &zone);
    vector3df towards = player->GetPosition() - soldier.GetPosition();
    towards.Z = 0.0f;
    towards.normalize();
    EXPECT_GT(soldier.GetForwardAxis().dotProduct(towards), 0.999f) << "still facing the target";
    EXPECT_EQ(npc.GetActionCount(), 0);
}

} // namespace
} // namespace tests
