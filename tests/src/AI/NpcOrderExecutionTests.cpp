// The soldier's scripted orders carried out on its own behaviours: a teleport to a free melee place beside
// its target (after fading out when it can cloak), a throw that lasts as long as the throw mode, and the
// mounted machine gun it is sent to, takes when its animation reaches the gun's posture and leaves again.
#include "AI/CAIComponent.h"
#include "AI/CMachineGunAIComponent.h"
#include "AI/CNPCComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Events/GameEvents.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Navigation/CNavMesh.h"
#include "Navigation/CNavPoints.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentAnimated.h"
#include "Objects/Records/CComponentGroundNavigation.h"
#include "Objects/Records/CComponentPhysicsRagdoll.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Player/CTargetableComponent.h"
#include "Player/TDamageInfo.h"
#include "Script/CScriptManager.h"

#include "tests/src/Anim/AnimatedObjectData.h"
#include "tests/src/Navigation/NavMeshShapes.h"
#include "tests/src/Navigation/StaticWorld.h"

#include "AITestWorld.h"
#include "tools/navigation/NavMeshBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tests {
namespace {

using vantor::core::vector3df;

// The argument of "use_machinegun": the gun's object id.
paramData GunId(int32_t id) {
    paramData param;
    param.intValue = id;
    return param;
}

class NpcOrderTest : public tests::StaticWorld<AIWorldTest> {
protected:
    void SetUp() override {
        AIWorldTest::SetUp();
        host = CScriptManager::GetInstance();
        ASSERT_NE(host, nullptr);
        level.GetZoneManager()->AddZone(&zone);
        zone.AddActiveRef();
        ListenFor(EVENT_NPC_CMD_FINISHED);
    }
    void Run(const std::string& text) { ASSERT_EQ(host->LoadChunk(text.data(), text.size(), "test", true), 0) << text; }
    // A soldier of the running zone with an AI behaviour; the state set's rows, when given, come before Init.
    CGameObject& Soldier(int32_t id, const std::vector<std::string>& rows = {}) {
        CGameObject& object = Enemy({0.0f, 0.0f, 0.0f});
        object.SetId(id);
        if (!rows.empty()) {
            states = AddComponent<CStatesSetComponent>(object, COMPONENT_STATE_SET, &Keep(States(rows)));
        }
        object.Init(nullptr);
        object.SetZone(&zone);
        AddComponent<CAIComponent>(object, CAIComponent::kTypeId, nullptr);
        level.PreUpdate();
        return object;
    }
    // A healthy object of the zone to throw.
    CGameObject& Crate(int32_t id) {
        CGameObject& object = MakeObject(80);
        object.SetId(id);
        Healthy(object);
        object.Init(nullptr);
        object.SetZone(&zone);
        return object;
    }
    // A soldier whose animation tree has the idle-action layer that plays its throw rows.
    CGameObject& AnimatedSoldier(int32_t id, const std::vector<std::string>& rows) {
        CGameObject& object = Enemy({0.0f, 0.0f, 0.0f});
        object.SetId(id);
        std::vector<SClipBounds> clips;
        for (const std::string& row : rows) {
            clips.push_back({row, 0, 1000});
        }
        const std::string file = "soldier" + std::to_string(id) + ".bdae";
        WriteData(file, tools::WriteAnimationDatabase(ClipAnimation(clips)));
        WriteData(file + ".xml", R"(<root name="Top" type="blend"><animator name="IdleAction"/></root>)");
        CComponentAnimated animated = AnimatedData(file);
        animated.treeFile = (file + ".xml").c_str();
        AddComponent(object, COMPONENT_ANIMATED, &Keep(animated));
        states = AddComponent<CStatesSetComponent>(object, COMPONENT_STATE_SET, &Keep(States(rows)));
        object.Init(nullptr);
        object.SetZone(&zone);
        AddComponent<CAIComponent>(object, CAIComponent::kTypeId, nullptr);
        level.PreUpdate();
        return object;
    }
    int32_t IdleActionRow(const CGameObject& soldier) const {
        return states->GetCurrentState(Npc(soldier)->GetIdleActionLayer());
    }
    static CAIComponent& AI(const CGameObject& object) {
        return *static_cast<CAIComponent*>(object.GetComponent(CAIComponent::kTypeId));
    }
    // A target with a ring of four melee places 33 units out (+Y, -X, -Y, +X) over walkable ground.
    CGameObject& MeleeTarget(int32_t id) {
        CGameObject& object = MakeObject(80);
        object.SetId(id);
        CComponentActorsCollision collision;
        collision.radiusScale = 30.0f;
        collision.heightScale = 60.0f;
        AddComponent(object, COMPONENT_ACTORS_COLLISION, &Keep(collision));
        AddComponent(object, COMPONENT_GROUND_NAVIGATION, &Keep(CComponentGroundNavigation()));
        CComponentTargetable targetable;
        targetable.activeAtStart = true;
        AddComponent(object, COMPONENT_TARGETABLE, &Keep(targetable));
        object.Init(nullptr);
        object.SetActive(true);
        // The places' ground: a floor of the level's collision under the mesh, which the ground rays meet.
        BuildWorld(250.0f, 0, {});
        NavMeshBuilder mesh;
        mesh.AddPolygon({{-200, -200, 0}, {200, -200, 0}, {200, 200, 0}});
        mesh.AddPolygon({{-200, -200, 0}, {200, 200, 0}, {-200, 200, 0}});
        zone.SetNavMesh(mesh.BuildMesh());
        object.SetZone(&zone);
        level.PreUpdate();
        return object;
    }
    // A soldier that walks the zone's navigation mesh: the U of seven squares round the block at x 0 to 20,
    // y 10 to 20.
    CGameObject& WalkingSoldier(int32_t id, const vector3df& position, const std::vector<std::string>& rows = {}) {
        zone.SetNavMesh(navshapes::Resolved(navshapes::UCorridor()));
        walking.arrivalDistance = 0.3f;
        walking.acceleration = 20.0f;
        walking.turnSpeed = 360.0f;
        walking.cornerBend = 1.0f;
        // With rows the components come in the soldier templates' order: the NPC after its navigation, which
        // it then sets up and listens to.
        CGameObject& object = Enemy(position, rows.empty());
        object.SetId(id);
        if (!rows.empty()) {
            states = AddComponent<CStatesSetComponent>(object, COMPONENT_STATE_SET, &Keep(States(rows)));
        }
        AddComponent(object, COMPONENT_GROUND_NAVIGATION, &walking);
        if (!rows.empty()) {
            AddComponent(object, COMPONENT_NPC, nullptr);
        }
        object.Init(nullptr);
        object.SetZone(&zone);
        AddComponent<CAIComponent>(object, CAIComponent::kTypeId, nullptr);
        object.SetActive(true);
        object.LoadSceneNode();
        level.PreUpdate();
        return object;
    }
    // Whole frames of the object (its AI, navigation and NPC) until the order's end is posted.
    void WalkUntilEnded(CGameObject& soldier, std::vector<vector3df>* path = nullptr) {
        for (int frame = 0; frame < 1000 && Ended().empty(); ++frame) {
            soldier.Update(33);
            Events();
            if (path != nullptr) {
                path->push_back(soldier.GetPosition());
            }
        }
    }
    static CTargetableComponent& Targetable(const CGameObject& object) {
        return *static_cast<CTargetableComponent*>(object.GetComponent(COMPONENT_TARGETABLE));
    }
    // One frame of the soldier: its AI, then its NPC behaviour; the posted order ends are delivered.
    void Frame(CGameObject& soldier, int ms) {
        AI(soldier).Update(ms);
        Npc(soldier)->Update(ms);
        Events();
    }
    std::vector<int32_t> Ended() const {
        std::vector<int32_t> commands;
        for (size_t i = 0; i < log.ids.size(); ++i) {
            commands.push_back(log.As<EvNpcCmdFinished>(i).command);
        }
        return commands;
    }

    CScriptManager* host = nullptr;
    CStatesSetComponent* states = nullptr;
    CComponentGroundNavigation walking;
    CZone& zone = *new CZone;
};

// Without a cloak the soldier appears at once on the free melee place its target faces, holds that place and
// faces the target; a second soldier takes the next free place, and one without a target stays where it is.
TEST_F(NpcOrderTest, ATeleportToTheTargetTakesTheFreeMeleePlaceTheTargetFaces) {
    CGameObject& target = MeleeTarget(50);
    CGameObject& first = Soldier(1);
    CGameObject& second = Soldier(2);
    CGameObject& alone = Soldier(3);
    alone.SetPosition({5.0f, 5.0f, 0.0f});
    Npc(first)->ChangeTarget(&target);
    Npc(second)->ChangeTarget(&target);
    Run("NpcCmd_TeleportToTarget(1, 11) NpcCmd_TeleportToTarget(2, 12) NpcCmd_TeleportToTarget(3, 13)");
    for (int frame = 0; frame < 2; ++frame) {
        for (CGameObject* soldier : {&first, &second, &alone}) {
            Frame(*soldier, 16);
        }
    }
    EXPECT_NEAR(first.GetPosition().Y, 33.0f, 1e-3f);
    EXPECT_NEAR(first.GetForwardAxis().Y, -1.0f, 1e-4f) << "it faces the target";
    EXPECT_NEAR(second.GetPosition().X, 33.0f, 1e-3f) << "the place to the target's side";
    EXPECT_EQ(alone.GetPosition(), vector3df(5.0f, 5.0f, 0.0f));
    EXPECT_EQ(Ended(), (std::vector<int32_t>{11, 12, 13}));
    EXPECT_EQ(Targetable(target).GetMeleeSectorFacing(&first, -1), -1) << "the place is held";
    Destroy(first);
    EXPECT_EQ(Targetable(target).GetMeleeSectorFacing(&second, -1), -1);
    second.SetPosition({0.0f, 100.0f, 0.0f});
    EXPECT_EQ(Targetable(target).GetMeleeSectorFacing(&second, -1), 0) << "a destroyed soldier gives its place back";
    second.SetPosition({100.0f, 0.0f, 0.0f});
    EXPECT_EQ(Targetable(target).GetMeleeSectorFacing(&second, -1), -1);
    Npc(second)->Reset();
    EXPECT_EQ(Targetable(target).GetMeleeSectorFacing(&second, -1), 3) << "so does a soldier reset for its pool";
}

// A move to a waypoint walks the mesh round the block in its way (never through it) and ends its order
// there; the soldier stands where the navigation stopped.
TEST_F(NpcOrderTest, AMoveToAWaypointWalksTheMeshAroundAWall) {
    CGameObject& soldier = WalkingSoldier(1, {5.0f, 5.0f, 0.0f});
    zone.AddWaypoint(new CWayPointObject(30, {5.0f, 25.0f, 0.0f}));
    Run("NpcCmd_MoveToWp(1, 4, 30)");
    std::vector<vector3df> path;
    WalkUntilEnded(soldier, &path);
    EXPECT_EQ(Ended(), std::vector<int32_t>{4});
    EXPECT_LT(soldier.GetPosition().getDistanceFrom({5.0f, 25.0f, 0.0f}), 1.0f);
    float farthestEast = 0.0f;
    for (const vector3df& point : path) {
        ASSERT_FALSE(point.X < 20.0f && point.Y > 10.0f && point.Y < 20.0f) << point.X << ", " << point.Y;
        farthestEast = std::max(farthestEast, point.X);
    }
    EXPECT_GT(farthestEast, 20.0f) << "round the block's east side";
    EXPECT_EQ(Npc(soldier)->GetActionCount(), 0);
    EXPECT_EQ(Npc(soldier)->GetBehaviorState(), CNPCComponent::STATE_IDLE);
}

// A path point linked to a waypoint across the block is a jump link of the mesh: the path takes it, and
// reaching it the soldier jumps to the waypoint behind it instead of walking round.
TEST_F(NpcOrderTest, AMoveAcrossAJumpLinkJumpsToTheLinkedWaypoint) {
    // With a take-off row the soldier may take jump links.
    CGameObject& soldier = WalkingSoldier(1, {5.0f, 2.0f, 0.0f}, {"JumpUpDownStart", "JumpUpDownStop"});
    auto* takeOff = new CWayPointObject(20, {5.0f, 8.0f, 0.0f});
    takeOff->SetKindFlag(CWayPointObject::kPathPointKind, true);
    takeOff->SetNextId(21);
    zone.AddWaypoint(takeOff);
    zone.AddWaypoint(new CWayPointObject(21, {5.0f, 22.0f, 0.0f}));
    zone.AddWaypoint(new CWayPointObject(30, {5.0f, 27.0f, 0.0f}));
    zone.BindLoadedData();
    zone.InitObjects();
    ASSERT_EQ(zone.GetLinkWaypoints().size(), 1u);
    Run("NpcCmd_MoveToWp(1, 4, 30)");
    std::vector<vector3df> path;
    WalkUntilEnded(soldier, &path);
    EXPECT_EQ(Ended(), std::vector<int32_t>{4});
    EXPECT_LT(soldier.GetPosition().getDistanceFrom({5.0f, 27.0f, 0.0f}), 1.0f);
    bool landed = false;
    for (const vector3df& point : path) {
        ASSERT_LT(point.X, 20.0f) << "never round the block's east side";
        landed = landed || point.getDistanceFrom({5.0f, 22.0f, 0.0f}) < 0.05f;
    }
    EXPECT_TRUE(landed) << "on the linked waypoint";
}

// A patrol along a waypoint chain runs 1, 2, 3 and stops at the chain's end; a waypoint that goes away under a
// running patrol ends it where the soldier stands.
TEST_F(NpcOrderTest, APatrolFollowsTheWaypointChainToItsEnd) {
    CGameObject& soldier = WalkingSoldier(1, {2.0f, 2.0f, 0.0f});
    CNPCComponent& npc = *Npc(soldier);
    auto* first = new CWayPointObject(31, {8.0f, 5.0f, 0.0f});
    auto* second = new CWayPointObject(32, {25.0f, 5.0f, 0.0f});
    auto* third = new CWayPointObject(33, {25.0f, 15.0f, 0.0f});
    first->SetNextId(32);
    second->SetNextId(33);
    for (CWayPointObject* waypoint : {first, second, third}) {
        zone.AddWaypoint(waypoint);
    }
    for (CWayPointObject* waypoint : {first, second, third}) {
        waypoint->Init(&zone);
    }
    ASSERT_EQ(first->GetNextWaypoint(), second);
    ASSERT_TRUE(npc.AddRunToWaypointObject(*first, true, 0, -1));
    std::vector<const CWayPointObject*> reached;
    for (int frame = 0; frame < 1000 && npc.GetActionCount() > 0; ++frame) {
        soldier.Update(33);
        for (const CWayPointObject* waypoint : {first, second, third}) {
            if (soldier.GetPosition().getDistanceFrom(waypoint->GetPosition()) < 0.5f &&
                (reached.empty() || reached.back() != waypoint)) {
                reached.push_back(waypoint);
            }
        }
    }
    EXPECT_EQ(reached, (std::vector<const CWayPointObject*>{first, second, third}));
    EXPECT_EQ(npc.GetActionCount(), 0);

    auto* gone = new CWayPointObject(34, {5.0f, 5.0f, 0.0f});
    ASSERT_TRUE(npc.AddRunToWaypointObject(*gone, true, 0, -1));
    soldier.Update(33);
    const vector3df stopped = soldier.GetPosition();
    delete gone;
    soldier.Update(33);
    EXPECT_EQ(npc.GetActionCount(), 0);
    EXPECT_EQ(soldier.GetPosition(), stopped);
}

// "exit_area" runs to the nearest enabled exit point that a path reaches and then takes the soldier out of
// the level; a zone without such a point leaves it as it was.
TEST_F(NpcOrderTest, ExitAreaRunsToTheNearestReachableExitAndDisablesTheSoldier) {
    CGameObject& soldier = WalkingSoldier(1, {5.0f, 5.0f, 0.0f});
    CNPCComponent& npc = *Npc(soldier);
    ai->AddActiveEnemy(&soldier);
    // The U of the walking soldier and an island of mesh no path reaches.
    NavMeshBuilder mesh = navshapes::UCorridor();
    mesh.AddPolygon(navshapes::Square(60.0f, 0.0f));
    zone.SetNavMesh(navshapes::Resolved(mesh));
    soldier.UnloadSceneNode();
    soldier.LoadSceneNode();
    Command(soldier, "exit_area");
    EXPECT_EQ(npc.GetActionCount(), 0) << "no exit points at all";

    CNavPoints& exits = zone.GetOrCreateNavPoints();
    exits.AddPoint({1, {8.0f, 8.0f, 0.0f}, false, -1});  // the nearest, but not enabled
    exits.AddPoint({2, {65.0f, 5.0f, 0.0f}, true, -1});  // enabled, on the island
    exits.AddPoint({3, {25.0f, 15.0f, 0.0f}, true, -1}); // enabled and reachable
    exits.AddPoint({4, {5.0f, 28.0f, 0.0f}, true, -1});  // reachable, farther
    exits.Finalize();
    Command(soldier, "exit_area");
    ASSERT_EQ(npc.GetActionCount(), 2);
    EXPECT_EQ(npc.GetQueuedAction(0)->type, NPCAction::TYPE_RUN_TO_WAYPOINT);
    EXPECT_EQ(npc.GetQueuedAction(0)->destination, vector3df(25.0f, 15.0f, 0.0f));
    EXPECT_EQ(npc.GetQueuedAction(0)->param, CNPCComponent::kPurposeScriptRun);
    EXPECT_EQ(npc.GetQueuedAction(1)->type, NPCAction::TYPE_AUTO_DISABLE);
    for (int frame = 0; frame < 1000 && soldier.IsActive(); ++frame) {
        soldier.Update(33);
    }
    EXPECT_FALSE(soldier.IsActive());
    EXPECT_LT(soldier.GetPosition().getDistanceFrom({25.0f, 15.0f, 0.0f}), 1.0f);
    EXPECT_EQ(ai->GetActiveEnemyCount(), 0);
}

// A soldier that can cloak fades out first and moves only once it is invisible; it then fades back in.
TEST_F(NpcOrderTest, ACloakingSoldierMovesOnceInvisibleAndFadesBackIn) {
    CGameObject& target = MeleeTarget(50);
    CGameObject& soldier = Soldier(1);
    CNPCComponent& npc = *Npc(soldier);
    npc.ChangeTarget(&target);
    npc.SetCloakMaterial(1, 500);
    Run("NpcCmd_TeleportToTarget(1, 11)");
    Frame(soldier, 16);
    EXPECT_EQ(npc.GetCloakState(), CNPCComponent::CLOAK_FADING_OUT);
    EXPECT_EQ(soldier.GetPosition(), vector3df()) << "still fading out";
    Frame(soldier, 400);
    EXPECT_EQ(soldier.GetPosition(), vector3df());
    Frame(soldier, 100);
    EXPECT_EQ(npc.GetCloakState(), CNPCComponent::CLOAK_INVISIBLE);
    // The cloak's update comes last in the frame: the move follows on the next one.
    Frame(soldier, 16);
    EXPECT_NEAR(soldier.GetPosition().Y, 33.0f, 1e-3f);
    EXPECT_EQ(npc.GetCloakState(), CNPCComponent::CLOAK_FADING_IN);
    EXPECT_EQ(npc.GetFlags() & CNPCComponent::FLAG_HOLD_CLOAK, 0u);
    Frame(soldier, 16);
    EXPECT_EQ(Ended(), std::vector<int32_t>{11});
}

// The throw order stays current while the throw rows play on the idle-action layer and ends when the thrown
// object is destroyed; a soldier without that layer is done at once. A dead object is never thrown.
TEST_F(NpcOrderTest, AThrowLastsWhileItsRowsPlayAndEndsWithTheObject) {
    CGameObject& crate = Crate(60);
    CGameObject& plain = Soldier(1);
    Run("NpcCmd_ThrowObject(1, 21, 60, 0)");
    Frame(plain, 16);
    EXPECT_EQ(Npc(plain)->GetMode(), CNPCComponent::MODE_ENGAGED) << "no layer plays a throw row";
    EXPECT_EQ(Npc(plain)->GetTarget(), player);
    Frame(plain, 16);
    EXPECT_EQ(Ended(), std::vector<int32_t>{21});

    enum : int32_t { ROW_IDLE = 0, ROW_THROW_START, ROW_ATTACK_IDLE };
    CGameObject& soldier = AnimatedSoldier(2, {"Idle", "ThrowAttackStart", "AttackIdle"});
    CNPCComponent& npc = *Npc(soldier);
    ASSERT_GE(npc.GetIdleActionLayer(), 0);
    Run("NpcCmd_ThrowObject(2, 22, 60, 0)");
    for (int frame = 0; frame < 3; ++frame) {
        Frame(soldier, 16);
    }
    EXPECT_EQ(npc.GetMode(), CNPCComponent::MODE_THROW);
    EXPECT_EQ(IdleActionRow(soldier), ROW_THROW_START);
    EXPECT_EQ(npc.GetHeldObject(), &crate);
    EXPECT_EQ(AI(soldier).GetCurrentCommandId(), 22) << "the throw goes on";
    EXPECT_FALSE(npc.IsFreeForNewOrder());
    Destroy(crate);
    Frame(soldier, 16);
    EXPECT_EQ(npc.GetMode(), CNPCComponent::MODE_ENGAGED);
    EXPECT_EQ(IdleActionRow(soldier), ROW_ATTACK_IDLE) << "the engaged mode's idle";
    EXPECT_EQ(npc.GetHeldObject(), nullptr);
    Frame(soldier, 16);
    EXPECT_EQ(Ended(), (std::vector<int32_t>{21, 22}));

    CGameObject& dead = Crate(61);
    level.PreUpdate();
    Kill(dead);
    Run("NpcCmd_ThrowObject(2, 23, 61, 0)");
    Frame(soldier, 16);
    EXPECT_EQ(npc.GetMode(), CNPCComponent::MODE_ENGAGED) << "no throw started";
    Frame(soldier, 16);
    EXPECT_EQ(Ended(), (std::vector<int32_t>{21, 22, 23}));
}

// Once the throw's idle row plays, a tentacle must fetch the object; a soldier without one gives the throw up
// in the next update instead of holding it until something stops it, and its slot is free again. Its ragdoll
// lists the object as held for the length of the throw.
TEST_F(NpcOrderTest, AThrowWithoutATentacleEndsWhenTheFetchWouldStart) {
    Crate(60);
    CGameObject& soldier = AnimatedSoldier(2, {"Idle", "ThrowAttackStart", "ThrowAttackIdle", "AttackIdle"});
    auto* ragdoll = AddComponent<CPhysicsRagdollComponent>(soldier, CPhysicsRagdollComponent::kTypeId,
                                                           &Keep(CComponentPhysicsRagdoll{}));
    ASSERT_NE(ragdoll, nullptr);
    CNPCComponent& npc = *Npc(soldier);
    ai->SetMaxActiveEnemies(1, true);
    ai->TakeAttackSlot(&soldier, player);
    Run("NpcCmd_ThrowObject(2, 22, 60, 0)");
    Frame(soldier, 16);
    ASSERT_EQ(npc.GetMode(), CNPCComponent::MODE_THROW);
    EXPECT_FALSE(ragdoll->HoldsNoObject());
    states->SetState(npc.GetIdleActionLayer(), states->FindState("ThrowAttackIdle"), 1, -1);
    Frame(soldier, 16);
    EXPECT_NE(npc.GetMode(), CNPCComponent::MODE_THROW);
    EXPECT_EQ(npc.GetHeldObject(), nullptr);
    EXPECT_TRUE(ragdoll->HoldsNoObject()) << "the crate, still there, is let go";
    EXPECT_FALSE(ai->HasAttackSlot(&soldier));
    Frame(soldier, 16);
    EXPECT_EQ(Ended(), std::vector<int32_t>{22});
}

// "use_machinegun" reserves the gun and sends the soldier to its standing point; the animation's posture
// change seats it on the gun (weapons hidden) and back on its feet; a taken gun refuses a second soldier, and
// no gun at all orders the soldier off the one it is on.
TEST_F(NpcOrderTest, TheSoldierIsSentToAMachineGunAndSeatedByItsPostureChange) {
    CGameObject& soldier = Soldier(1, {"Idle", "EnterMachineGun", "ExitMachineGun"});
    CNPCComponent& npc = *Npc(soldier);
    CGameObject& other = Soldier(2);
    CGameObject& weapon = MakeObject(80);
    weapon.SetActive(true);
    npc.AddWeapon(&weapon);
    CGameObject& gun = MakeObject(80);
    gun.SetId(70);
    gun.SetPosition({0.0f, 2.0f, 0.0f});
    auto* gunAI = AddComponent<CMachineGunAIComponent>(gun, COMPONENT_MACHINE_GUN_AI, nullptr);
    gun.Init(nullptr);
    gun.SetZone(&zone);
    level.PreUpdate();

    Command(soldier, CAIComponent::kUseMachineGun, {GunId(70)});
    EXPECT_EQ(gunAI->GetUser(), &soldier) << "reserved at once";
    Command(other, CAIComponent::kUseMachineGun, {GunId(70)});
    EXPECT_TRUE(AI(other).GetCommands().empty()) << "a taken gun";
    ASSERT_EQ(AI(soldier).GetCommands().size(), 1u);
    const CAIComponent::SCommand& order = AI(soldier).GetCommands()[0];
    EXPECT_EQ(order.kind, CAIComponent::KIND_MACHINE_GUN);
    EXPECT_EQ(order.id, -1) << "the AI's own order";
    EXPECT_EQ(order.point, gun.GetPosition());

    Frame(soldier, 250); // a run of 4 units a second to the point 2 units away, then the mount
    Frame(soldier, 250);
    EXPECT_EQ(soldier.GetPosition(), gun.GetPosition());
    Frame(soldier, 16);
    Frame(soldier, 16);
    EXPECT_EQ(Ended(), std::vector<int32_t>{-1});
    EXPECT_FALSE(npc.IsOnMachineGun()) << "seated only by the animation";

    states->TellTrackEvent(CNPCComponent::kTrackEventCoverState, CNPCComponent::POSTURE_MACHINE_GUN, 0);
    EXPECT_TRUE(npc.IsOnMachineGun());
    EXPECT_EQ(npc.GetPosture(), CNPCComponent::POSTURE_MACHINE_GUN);
    EXPECT_EQ(soldier.GetParentObject(), &gun);
    EXPECT_TRUE(gunAI->IsTaken());
    EXPECT_FALSE(weapon.IsActive());

    // No such gun: the queue is emptied and an order to leave the gun queued.
    Run("NpcCmd_Crouch(1, 5, true)");
    Command(soldier, CAIComponent::kUseMachineGun, {GunId(99)});
    ASSERT_EQ(AI(soldier).GetCommands().size(), 1u);
    EXPECT_TRUE(AI(soldier).GetCommands()[0].object.IsNone());
    AI(soldier).Update(16);
    ASSERT_EQ(npc.GetActionCount(), 1) << "the exit row";
    EXPECT_EQ(npc.GetQueuedAction(0)->row, 2);
    EXPECT_EQ(npc.GetQueuedAction(0)->param, CNPCComponent::kPurposeMachineGun);
    states->TellTrackEvent(CNPCComponent::kTrackEventCoverState, CNPCComponent::POSTURE_STAND, 0);
    EXPECT_FALSE(npc.IsOnMachineGun());
    EXPECT_EQ(soldier.GetParentObject(), nullptr);
    EXPECT_FALSE(gunAI->IsTaken());
    EXPECT_TRUE(weapon.IsActive());
}

// A gun's standing point is on the soldier's mesh below the gun's node.
TEST_F(NpcOrderTest, AGunsStandingPointIsOnTheMeshBelowIt) {
    CGameObject& soldier = WalkingSoldier(1, {2.0f, 2.0f, 0.0f});
    CGameObject& gun = MakeObject(80);
    gun.SetId(70);
    gun.SetPosition({5.0f, 5.0f, 0.8f});
    AddComponent<CMachineGunAIComponent>(gun, COMPONENT_MACHINE_GUN_AI, nullptr);
    gun.Init(nullptr);
    gun.SetZone(&zone);
    level.PreUpdate();
    Command(soldier, CAIComponent::kUseMachineGun, {GunId(70)});
    ASSERT_EQ(AI(soldier).GetCommands().size(), 1u);
    const vector3df& point = AI(soldier).GetCommands()[0].point;
    EXPECT_NEAR(point.X, 5.0f, 1e-3f);
    EXPECT_NEAR(point.Y, 5.0f, 1e-3f);
    EXPECT_NEAR(point.Z, 0.0f, 1e-3f);
}

// Cancelling frees the gun a waiting order had reserved, so another soldier may take it.
TEST_F(NpcOrderTest, CancellingFreesAReservedGun) {
    CGameObject& soldier = Soldier(1);
    CGameObject& gun = MakeObject(80);
    gun.SetId(70);
    auto* gunAI = AddComponent<CMachineGunAIComponent>(gun, COMPONENT_MACHINE_GUN_AI, nullptr);
    gun.Init(nullptr);
    gun.SetZone(&zone);
    level.PreUpdate();
    Command(soldier, CAIComponent::kUseMachineGun, {GunId(70)});
    ASSERT_TRUE(gunAI->IsTaken());
    Run("NpcCmd_CancelAll(1, false)");
    EXPECT_FALSE(gunAI->IsTaken());
    gunAI->SetEnabled(false);
    Command(soldier, CAIComponent::kUseMachineGun, {GunId(70)});
    EXPECT_TRUE(AI(soldier).GetCommands().empty()) << "a disabled gun";
}

// The end of a physics reaction (message 30) during a hurt reaction gives the skeleton back to the animation;
// without a reaction playing it changes nothing.
TEST_F(NpcOrderTest, APhysicsReactionEndGivesTheSkeletonBackToTheAnimation) {
    CGameObject& soldier = AnimatedSoldier(2, {"Idle", "HurtSpine"});
    CNPCComponent& npc = *Npc(soldier);
    auto& animation = *static_cast<CAnimationComponent*>(soldier.GetComponent(COMPONENT_ANIMATED));
    animation.SetRagdollAttached(true);
    npc.OnMessage(30, nullptr);
    EXPECT_TRUE(animation.IsRagdollAttached()) << "no reaction playing";
    TDamageInfo damage;
    damage.amount = 1.0f;
    damage.hit.bodyIndex = 1;
    soldier.ApplyDamage(&damage, false, false);
    ASSERT_NE(npc.GetFlags() & CNPCComponent::FLAG_REACTION, 0u);
    npc.OnMessage(30, nullptr);
    EXPECT_FALSE(animation.IsRagdollAttached());
    EXPECT_EQ(npc.GetFlags() & CNPCComponent::FLAG_REACTION, 0u);
}

} // namespace
} // namespace tests
