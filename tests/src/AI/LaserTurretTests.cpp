// The laser turret: it turns its head to its target at its speed, attacks once aligned and idle, scatters its
// shots by whole units, fires bursts at the waypoints of its zone, can be hacked, and counts as one of the
// level's turrets while it is visible.
#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CLaserTurretAIComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Math/GameRandom.h"
#include "Objects/Records/CComponentAIController.h"
#include "Objects/Records/CComponentLaserTurretAI.h"
#include "Render/CLaserBeamSceneNode.h"

#include "tests/src/AI/AwarenessEntries.h"
#include "tests/src/Player/ProjectileTestWorld.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using vantor::core::vector3df;

constexpr int kTurretFrameMs = 33;

class LaserTurretTest : public tests::ProjectileWorldTest {
protected:
    static constexpr int32_t kBeamTemplate = 830;

    void SetUp() override {
        ProjectileWorldTest::SetUp();
        level.DestroyPools();
        level.InitEffectPools();
        CObjectLibraryWriter writer;
        writer.AddTemplate(kShot).Add(Bullet(), true);
        writer.AddTemplate(kBeamTemplate).Add(HealthData(), true);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
        CAIController::ResetReservationIds();
        ai = std::make_unique<CAIController>(&director);
        zone = std::make_unique<CZone>();
        level.GetZoneManager()->AddZone(zone.get());
        zone->AddWaypoint(new CWayPointObject(1, {100.0f, 0.0f, 0.0f}));
        zone->AddWaypoint(new CWayPointObject(2, {0.0f, 100.0f, 0.0f}));
        SetRandomSeed(214);
        data.projectileTemplateId = kShot;
        data.beamTemplateId = kBeamTemplate;
        data.muzzleNode = "muzzle";
        data.beamTime = 100;
        data.headNode = "head";
        data.turnSpeed = 45.0f;
        data.burstLength = 3;
        data.waypoints = {{1}, {2}};
        data.range = 50.0f;
        data.sounds = {{"s4"}};
    }
    void TearDown() override {
        objects.clear();
        ai.reset();
        ProjectileWorldTest::TearDown();
    }

    // A turret of team 3 at the origin hostile to the player's team, with its head and muzzle, the rows of its
    // idle (id 3), attack (12), death (34) and fast attack, health and a real awareness.
    CLaserTurretAIComponent& Turret(const CComponentLaserTurretAI& record, CZone* in = nullptr) {
        CZone* home = in != nullptr ? in : zone.get();
        CGameObject& object = MakeObject(63);
        object.SetTargetClass(3);
        object.SetTargetKindMask(CLaserTurretAIComponent::kPlayerTeamBit);
        for (const char* name : {"head", "muzzle"}) {
            const vantor::Ptr<vantor::scene::ISceneNode> node(new vantor::scene::CEmptySceneNode(0));
            node->setName(name);
            node->setPosition({0.0f, 0.0f, 1.5f});
            object.GetSceneNode()->addChild(node);
        }
        AddComponent(object, COMPONENT_STATE_SET, &Keep(States({"Idle", "Attack", "Death", "AttackFast"}, {3, 12, 34, 40})));
        AddComponent(object, COMPONENT_HEALTH, &Keep(HealthData()));
        object.SetHealth(100.0f);
        AddComponent(object, COMPONENT_AWARENESS, nullptr);
        auto* turret = AddComponent<CLaserTurretAIComponent>(object, CLaserTurretAIComponent::kTypeId, &Keep(record));
        object.SetZone(home);
        object.Init(home);
        return *turret;
    }
    // A target of the player's team at the position, seen by the turret's awareness.
    CGameObject& Target(CLaserTurretAIComponent& turret, const vector3df& position) {
        CGameObject& target = MakeObject(42);
        target.SetTargetClass(1);
        target.SetPosition(position);
        AddComponent(target, COMPONENT_HEALTH, &Keep(HealthData()));
        target.SetHealth(100.0f);
        tests::AddEntry(Awareness(turret), &target, CAwarenessComponent::ENTRY_VISIBLE);
        return target;
    }
    static CAwarenessComponent& Awareness(const CLaserTurretAIComponent& turret) {
        return *static_cast<CAwarenessComponent*>(turret.GetOwner()->GetComponent(COMPONENT_AWARENESS));
    }
    static CStatesSetComponent& StatesOf(const CLaserTurretAIComponent& turret) {
        return *static_cast<CStatesSetComponent*>(turret.GetOwner()->GetComponent(COMPONENT_STATE_SET));
    }
    // The shots out of their pool, with where they aim.
    std::vector<CProjectileComponent*> Shots() const {
        std::vector<CProjectileComponent*> shots;
        const CGameObjectPool* pool = level.FindObjectPool(kShot);
        for (int32_t i = 0; pool != nullptr && i < pool->GetCapacity(); ++i) {
            CGameObject* object = pool->GetObject(i);
            if (object->IsTakenFromPool()) {
                shots.push_back(static_cast<CProjectileComponent*>(object->GetComponent(COMPONENT_PROJECTILE)));
            }
        }
        return shots;
    }
    void ReturnShots() {
        for (CProjectileComponent* shot : Shots()) {
            shot->GetOwner()->ReturnToPool();
        }
    }

    CComponentAIController director;
    std::unique_ptr<CAIController> ai;
    std::unique_ptr<CZone> zone;
    CComponentLaserTurretAI data;
};

TEST_F(LaserTurretTest, TheHeadTurnsAtItsSpeedAndTheAttackWaitsForAlignment) {
    CLaserTurretAIComponent& turret = Turret(data);
    CStatesSetComponent& states = StatesOf(turret);
    const int idle = states.FindStateByIndex(3);
    ASSERT_EQ(states.GetCurrentState(0), idle);
    // Along +x: a desired yaw of 270, reached the short way round (90 degrees down) at 45 degrees a second.
    Target(turret, {20.0f, 0.0f, 0.0f});
    int elapsed = 0;
    while (states.GetCurrentState(0) == idle && elapsed < 4000) {
        turret.Update(kTurretFrameMs);
        elapsed += kTurretFrameMs;
    }
    EXPECT_GE(elapsed, 2000) << "not fired at before the head is aligned";
    // The first frame takes the target; the head turns from the next.
    EXPECT_LE(elapsed, 2000 + 2 * kTurretFrameMs);
    EXPECT_EQ(turret.GetYaw(), 270.0f);
    EXPECT_EQ(states.GetCurrentState(0), states.FindStateByIndex(12)) << "the attack, once aligned and idle";
    // The head node turned by -90 degrees about z.
    const vantor::core::quaternion head = turret.GetHead()->getRotation();
    EXPECT_NEAR(std::fabs(head.Z), std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(std::fabs(head.W), std::sqrt(0.5f), 1e-3f);
    EXPECT_LT(head.Z * head.W, 0.0f) << "clockwise, seen from above";

    // Aligned but busy: the attack is not started again until the state set is idle.
    states.SetState(0, states.FindState("Death"), 0, -1);
    turret.Update(kTurretFrameMs);
    EXPECT_EQ(states.GetCurrentState(0), states.FindState("Death"));
}

TEST_F(LaserTurretTest, AimingEdgesFollowTheShortWayRound) {
    struct SCase {
        vector3df target;
        int frameMs;
        float speed;
        float yawAfterOneFrame;
    };
    const SCase cases[] = {
        {{0.0f, 10.0f, 0.0f}, 16, 90.0f, 0.0f},       // straight along +y: yaw 0, aligned at once
        {{0.0f, -10.0f, 0.0f}, 1000, 180.0f, 180.0f}, // along -y: 180
        {{10.0f, 0.0f, 0.0f}, 1000, 90.0f, 270.0f},   // along +x: 270, down across 0
    };
    for (const SCase& c : cases) {
        CComponentLaserTurretAI record = data;
        record.turnSpeed = c.speed;
        CLaserTurretAIComponent& turret = Turret(record);
        Target(turret, c.target);
        turret.Update(c.frameMs); // takes the target
        turret.Update(c.frameMs);
        EXPECT_FLOAT_EQ(turret.GetYaw(), c.yawAfterOneFrame) << c.target.X << "," << c.target.Y;
    }
    // A head 90 degrees off at 90 degrees a second in 16 ms frames needs 63 frames.
    CComponentLaserTurretAI record = data;
    record.turnSpeed = 90.0f;
    CLaserTurretAIComponent& turret = Turret(record);
    Target(turret, {-10.0f, 0.0f, 0.0f});
    turret.Update(16); // takes the target
    int frames = 0;
    do {
        ++frames;
        ASSERT_LT(frames, 200);
    } while (!turret.AimAtTarget(16));
    EXPECT_EQ(frames, 63);
}

TEST_F(LaserTurretTest, ShotsScatterByWholeUnitsAndBurstsMoveBetweenWaypoints) {
    CComponentLaserTurretAI record = data;
    record.spread = 2.7f;
    CLaserTurretAIComponent& turret = Turret(record);
    ASSERT_EQ(turret.GetWaypointPositions().size(), 2u);
    // No target: shots go to the current waypoint; a burst is the burst length and one more shot.
    std::vector<int32_t> waypointOfShot;
    SetRandomSeed(5);
    for (int i = 0; i < 12; ++i) {
        waypointOfShot.push_back(turret.GetWaypointIndex());
        if (i == 0) {
            CStatesSetComponent::STrackEvent fire{CLaserTurretAIComponent::kFireEvent, 0, 0};
            turret.OnMessage(CStatesSetComponent::kMessageTrackEvent, &fire);
        } else {
            turret.Fire();
        }
    }
    const std::vector<CProjectileComponent*> shots = Shots();
    ASSERT_EQ(shots.size(), 12u);
    for (size_t i = 0; i < shots.size(); ++i) {
        const vector3df aim = shots[i]->GetAimPoint();
        const vector3df waypoint = turret.GetWaypointPositions()[static_cast<size_t>(waypointOfShot[i])];
        for (float offset : {aim.X - waypoint.X, aim.Y - waypoint.Y, aim.Z - waypoint.Z}) {
            EXPECT_EQ(offset, std::round(offset)) << "whole units";
            EXPECT_GE(offset, -2.0f);
            EXPECT_LE(offset, 1.0f) << "the scatter's upper bound is left out";
        }
    }
    EXPECT_EQ(std::vector<int32_t>(waypointOfShot.begin(), waypointOfShot.begin() + 4), std::vector<int32_t>(4, 0))
        << "the first burst stays on the first waypoint";
    // The draws after each burst come from the shared generator: the same seed, the same waypoints.
    ReturnShots();
    std::vector<int32_t> replay;
    CLaserTurretAIComponent& again = Turret(record);
    SetRandomSeed(5);
    for (int i = 0; i < 12; ++i) {
        replay.push_back(again.GetWaypointIndex());
        again.Fire();
    }
    EXPECT_EQ(replay, waypointOfShot);
    EXPECT_EQ(sound.played, std::vector<int32_t>(24, 4)) << "each shot plays the turret's sound";
    ASSERT_NE(again.GetBeamObject(), nullptr);
    ASSERT_NE(again.GetBeam(), nullptr);
    EXPECT_TRUE(again.GetBeam()->isVisible()) << "the beam shows after a shot";
    EXPECT_EQ(again.GetBeam()->getParent(), again.GetOwner()->GetSceneNode()->getSceneNodeFromName("muzzle").get());
    for (int i = 0; i * kTurretFrameMs <= record.beamTime; ++i) {
        again.Update(kTurretFrameMs);
    }
    EXPECT_FALSE(again.GetBeam()->isVisible()) << "and goes after its time";
}

TEST_F(LaserTurretTest, ATargetOutOfRangeIsDroppedAndAHackedTurretReacquires) {
    CLaserTurretAIComponent& turret = Turret(data);
    CStatesSetComponent& states = StatesOf(turret);
    // Straight ahead (aligned at once) but beyond the range.
    CGameObject& far = Target(turret, {0.0f, 60.0f, 0.0f});
    turret.Update(kTurretFrameMs);
    EXPECT_EQ(turret.GetTarget(), &far);
    turret.Update(kTurretFrameMs);
    EXPECT_EQ(turret.GetTarget(), nullptr) << "dropped at the next idle moment";
    EXPECT_EQ(states.GetCurrentState(0), states.FindStateByIndex(3)) << "no attack";
    turret.Fire();
    EXPECT_EQ(Shots().size(), 1u) << "without a target the shot goes to a waypoint";

    // Hacked: the awareness starts over and the turret looks for a target at its next update.
    CAwarenessComponent& awareness = Awareness(turret);
    CGameObject& near = Target(turret, {0.0f, 20.0f, 0.0f});
    turret.Hack();
    EXPECT_TRUE(turret.IsReacquirePending());
    EXPECT_EQ(awareness.FindTargetEntry(&near), nullptr) << "the awareness forgot what it knew";
    tests::AddEntry(awareness, &near, CAwarenessComponent::ENTRY_VISIBLE);
    turret.Update(kTurretFrameMs);
    EXPECT_FALSE(turret.IsReacquirePending());
    EXPECT_EQ(turret.GetTarget(), &near);
}

TEST_F(LaserTurretTest, ADeadTurretPlaysItsDeathAndKeepsItsBeamHidden) {
    CLaserTurretAIComponent& turret = Turret(data);
    CGameObject& owner = *turret.GetOwner();
    owner.SetActive(true);
    EXPECT_EQ(ai->GetTurretCount(), 1);
    turret.Fire();
    ASSERT_TRUE(turret.GetBeam()->isVisible());
    auto* health = static_cast<CHealthComponent*>(owner.GetComponent(COMPONENT_HEALTH));
    TDamageInfo damage;
    damage.amount = 1000.0f;
    health->TakeDamage(&damage, false, false);
    CStatesSetComponent& states = StatesOf(turret);
    EXPECT_EQ(states.GetCurrentState(0), states.FindStateByIndex(34));
    EXPECT_FALSE(turret.GetBeam()->isVisible());
    EXPECT_EQ(ai->GetTurretCount(), 0) << "a dead turret is not counted";
    turret.Update(kTurretFrameMs);
    EXPECT_EQ(states.GetCurrentState(0), states.FindStateByIndex(34));
}

TEST_F(LaserTurretTest, TheCountHoldsTheVisibleTurretsThatExist) {
    CLaserTurretAIComponent& first = Turret(data);
    CLaserTurretAIComponent& second = Turret(data);
    first.GetOwner()->SetActive(true);
    second.GetOwner()->SetActive(true);
    EXPECT_EQ(ai->GetTurretCount(), 2);
    second.GetOwner()->SetActive(false);
    EXPECT_EQ(ai->GetTurretCount(), 1) << "a hidden turret is not counted";
    second.GetOwner()->SetActive(true);
    EXPECT_EQ(ai->GetTurretCount(), 2) << "shown again, it is";
    CGameObject* gone = second.GetOwner();
    for (std::unique_ptr<CGameObject>& owned : objects) {
        if (owned.get() == gone) {
            owned.reset();
        }
    }
    EXPECT_EQ(ai->GetTurretCount(), 1) << "a destroyed turret is gone from the count";
}

TEST_F(LaserTurretTest, BadDataLeavesTheTurretIdleAndItsWaypointsSurviveTheirZone) {
    // No head: never aligned, never attacks; no state set: never fires.
    CComponentLaserTurretAI headless = data;
    headless.headNode = "no_such_head";
    CLaserTurretAIComponent& blind = Turret(headless);
    Target(blind, {0.0f, 20.0f, 0.0f});
    for (int i = 0; i < 10; ++i) {
        blind.Update(kTurretFrameMs);
    }
    EXPECT_EQ(StatesOf(blind).GetCurrentState(0), StatesOf(blind).FindStateByIndex(3));
    // An unknown waypoint: the turret shoots at no waypoints.
    CComponentLaserTurretAI lost = data;
    lost.waypoints = {{1}, {99}};
    CLaserTurretAIComponent& wanderer = Turret(lost);
    EXPECT_TRUE(wanderer.GetWaypointPositions().empty());
    wanderer.Fire();
    EXPECT_TRUE(Shots().empty());

    // The turret's zone goes with its waypoints while the turret lives on elsewhere: it keeps their positions.
    auto unloaded = std::make_unique<CZone>();
    unloaded->AddWaypoint(new CWayPointObject(1, {100.0f, 0.0f, 0.0f}));
    unloaded->AddWaypoint(new CWayPointObject(2, {0.0f, 100.0f, 0.0f}));
    CLaserTurretAIComponent& turret = Turret(data, unloaded.get());
    turret.GetOwner()->SetZone(zone.get());
    unloaded.reset();
    turret.Fire();
    ASSERT_EQ(Shots().size(), 1u);
    EXPECT_NEAR(Shots()[0]->GetAimPoint().X, 100.0f, 2.0f);
}

TEST_F(LaserTurretTest, TheTargetGoingBackToItsPoolWhileTrackedIsDropped) {
    CLaserTurretAIComponent& turret = Turret(data);
    CGameObject& target = Target(turret, {20.0f, 0.0f, 0.0f});
    turret.Update(kTurretFrameMs);
    ASSERT_EQ(turret.GetTarget(), &target);
    for (std::unique_ptr<CGameObject>& owned : objects) {
        if (owned.get() == &target) {
            owned.reset();
        }
    }
    turret.Update(kTurretFrameMs);
    turret.Fire();
    EXPECT_EQ(turret.GetTarget(), nullptr);
}

} // namespace
