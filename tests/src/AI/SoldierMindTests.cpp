// The soldier's mind on a walkable test level: it patrols from its configured patrol point along the chain,
// turns alert when the player steps into its view cone and fights it, dies out of its states; its
// aggressiveness follows hits and profiles, its accuracy ramps with distance and time in sight, and the
// script switches and alarms reach it.
#include "AI/CAIComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "Events/GameEvents.h"
#include "Level/CPatrolPointObject.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Math/GameRandom.h"
#include "Objects/Records/CComponentAI.h"
#include "Objects/Records/CComponentAI_Config.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentAwareness.h"
#include "Objects/Records/CComponentGroundNavigation.h"
#include "Objects/Records/CComponentNPCWeapon.h"
#include "Objects/Records/CComponentNPC_Config.h"
#include "Player/TDamageInfo.h"

#include "tests/src/Navigation/NavMeshShapes.h"
#include "tests/src/Navigation/StaticWorld.h"

#include "AwarenessEntries.h"
#include "SoldierMindWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace tests {
namespace {

// The main road: state 1 walks the chain from the configured point; the player ahead in the view cone turns
// it alert (3) and into combat (4) against the player, which ends the patrol run; its death makes it 6 and its
// mind does nothing more.
TEST_F(SoldierMindTest, APatrollingSoldierSeesThePlayerFightsItAndDies) {
    PatrolChain();
    CGameObject& soldier = Soldier({2.0f, 2.0f, 0.0f}, 1);
    CAIComponent& mind = Mind(soldier);
    CNPCComponent& npc = *Npc(soldier);
    EXPECT_EQ(mind.GetState(), CAIComponent::STATE_PATROL);
    ASSERT_EQ(npc.GetCurrentActionType() == NPCAction::TYPE_RUN_TO_WAYPOINT || npc.GetActionCount() == 1, true);
    EXPECT_FALSE(soldier.KeepsZoneActive());

    std::vector<int32_t> reached;
    const vector3df points[] = {{8.0f, 5.0f, 0.0f}, {25.0f, 5.0f, 0.0f}, {25.0f, 15.0f, 0.0f}};
    for (int frame = 0; frame < 1000 && reached.size() < 2; ++frame) {
        Frame(soldier);
        for (int i = 0; i < 3; ++i) {
            if (soldier.GetPosition().getDistanceFrom(points[i]) < 0.5f && (reached.empty() || reached.back() != i + 1)) {
                reached.push_back(i + 1);
            }
        }
    }
    ASSERT_EQ(reached, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(mind.GetState(), CAIComponent::STATE_PATROL);
    EXPECT_EQ(npc.GetCurrentActionType(), NPCAction::TYPE_RUN_TO_WAYPOINT) << "on its way to point 3";

    // The player steps in front of it, within the instant-notice distance.
    player->SetPosition(soldier.GetPosition() + soldier.GetForwardAxis() * 6.0f);
    std::vector<int32_t> states;
    for (int frame = 0; frame < 60 && mind.GetState() != CAIComponent::STATE_COMBAT; ++frame) {
        Frame(soldier);
        if (states.empty() || states.back() != mind.GetState()) {
            states.push_back(mind.GetState());
        }
    }
    EXPECT_EQ(states, (std::vector<int32_t>{CAIComponent::STATE_PATROL, CAIComponent::STATE_ALERTED,
                                            CAIComponent::STATE_COMBAT}));
    EXPECT_EQ(npc.GetTarget(), player);
    EXPECT_NE(npc.GetCurrentActionType(), NPCAction::TYPE_RUN_TO_WAYPOINT) << "the patrol run ended";
    EXPECT_TRUE(soldier.KeepsZoneActive());

    Kill(soldier);
    EXPECT_EQ(mind.GetState(), CAIComponent::STATE_DEAD);
    const float aggressiveness = mind.GetAggressiveness();
    for (int frame = 0; frame < 5; ++frame) {
        Frame(soldier);
    }
    EXPECT_EQ(mind.GetState(), CAIComponent::STATE_DEAD);
    EXPECT_EQ(mind.GetAggressiveness(), aggressiveness) << "no further passes";
    EXPECT_FALSE(ai->IsActiveEnemy(&soldier));
}

// An order queued during the patrol goes in front of the walk; once it is done its end is posted and the
// walk resumes along the chain.
TEST_F(SoldierMindTest, AnOrderDuringThePatrolRunsFirstAndThePatrolResumes) {
    ListenFor(EVENT_NPC_CMD_FINISHED);
    PatrolChain();
    auto* aside = new CWayPointObject(40, {14.0f, 2.0f, 0.0f});
    zone.AddWaypoint(aside);
    aside->Init(&zone);
    CGameObject& soldier = Soldier({2.0f, 2.0f, 0.0f}, 1);
    CAIComponent& mind = Mind(soldier);
    for (int frame = 0; frame < 10; ++frame) {
        Frame(soldier);
    }
    CAIComponent::SCommand order;
    order.kind = CAIComponent::KIND_MOVE_TO_WAYPOINT;
    order.id = 42;
    order.waypoint = aside->GetHandle();
    ASSERT_TRUE(mind.QueueCommand(order));
    int endedAt = -1;
    int atWaypoint = -1;
    int atPoint3 = -1;
    for (int frame = 0; frame < 1500 && atPoint3 < 0; ++frame) {
        Frame(soldier);
        if (atWaypoint < 0 && soldier.GetPosition().getDistanceFrom(aside->GetPosition()) < 0.5f) {
            atWaypoint = frame;
        }
        if (endedAt < 0 && !log.ids.empty()) {
            endedAt = frame;
            EXPECT_EQ(log.As<EvNpcCmdFinished>(0).command, 42);
            EXPECT_EQ(log.As<EvNpcCmdFinished>(0).flag, 1) << "the last order";
        }
        if (soldier.GetPosition().getDistanceFrom({25.0f, 15.0f, 0.0f}) < 0.5f) {
            atPoint3 = frame;
        }
    }
    EXPECT_GE(atWaypoint, 0);
    EXPECT_GE(endedAt, atWaypoint);
    EXPECT_GT(atPoint3, endedAt) << "the patrol resumed after the order";
    EXPECT_EQ(mind.GetState(), CAIComponent::STATE_PATROL);
}

// Two followers of the player run to places round it, each in a quadrant of its own; when the player dies they
// stop following and their zone may sleep.
TEST_F(SoldierMindTest, FollowersTakeQuadrantsOfTheirOwnRoundThePlayer) {
    sight.enemyMask = 0;
    player->SetPosition({14.0f, 5.0f, 0.0f});
    player->SetZone(&zone);
    CComponentAI follower;
    follower.follower = true;
    follower.followDistance = 4.0f;
    CGameObject& first = Soldier({2.0f, 2.0f, 0.0f}, kNoPatrol, follower);
    CGameObject& second = Soldier({2.0f, 5.0f, 0.0f}, kNoPatrol, follower);
    ASSERT_EQ(Mind(first).GetState(), CAIComponent::STATE_FOLLOW);
    EXPECT_TRUE(first.KeepsZoneActive());
    for (int frame = 0; frame < 300; ++frame) {
        Frame(first);
        Frame(second);
    }
    const int32_t a = Mind(first).GetFollowQuadrant();
    const int32_t b = Mind(second).GetFollowQuadrant();
    EXPECT_GE(a, 0);
    EXPECT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_FALSE(player->IsFollowQuadrantFree(a));
    for (const CGameObject* soldier : {&first, &second}) {
        EXPECT_LT(soldier->GetPosition().getDistanceFrom(player->GetPosition()), 4.0f) << "within the follow distance";
    }
    Kill(*player);
    Frame(first);
    Frame(second);
    EXPECT_FALSE(Mind(first).IsFollowing());
    EXPECT_FALSE(first.KeepsZoneActive());
    EXPECT_EQ(Mind(first).GetState(), CAIComponent::STATE_IDLE);
}

// Without a patrol point of its own zone the soldier starts idle and stays so, walking nowhere.
TEST_F(SoldierMindTest, WithoutAPatrolPointOfItsZoneTheSoldierIdles) {
    CZone& other = *new CZone;
    level.GetZoneManager()->AddZone(&other);
    other.AddPatrolPoint(PatrolPoint(&other, 5, {8.0f, 5.0f, 0.0f}, -1));
    PatrolChain();
    const struct {
        int32_t patrolId;
        const char* what;
    } cases[] = {{kNoPatrol, "no configuration"}, {-1, "no patrol point"}, {5, "a point of another zone"}};
    for (const auto& c : cases) {
        CGameObject& soldier = Soldier({2.0f, 2.0f, 0.0f}, c.patrolId);
        Frame(soldier);
        EXPECT_EQ(Mind(soldier).GetState(), CAIComponent::STATE_IDLE) << c.what;
        EXPECT_EQ(Npc(soldier)->GetActionCount(), 0) << c.what;
        EXPECT_EQ(Npc(soldier)->GetMode(), CNPCComponent::MODE_CALM) << c.what;
        Destroy(soldier);
    }
}

// A hit costs penalty x damage / maximum health, even while the value is locked; time, closeness and the
// target's pain move only an unlocked value, which stays within 0 to 100; the profile in force is the first
// whose threshold the value reaches.
TEST_F(SoldierMindTest, AggressivenessFollowsHitsGainsAndProfiles) {
    CComponentAI data;
    data.damagePenalty = 0.5f;
    data.targetGain = 1000.0f;
    for (const auto& [threshold, shots] : {std::pair{0.8f, 3}, std::pair{0.4f, 2}, std::pair{0.0f, 1}}) {
        CContainerName profile;
        profile.threshold = threshold;
        profile.burstShots = shots;
        profile.shotGapMin = shots * 10;
        profile.shotGapMax = shots * 20;
        data.profiles.push_back(profile);
    }
    CGameObject& soldier = Soldier({2.0f, 2.0f, 0.0f}, kNoPatrol, data);
    CAIComponent& mind = Mind(soldier);
    ASSERT_EQ(mind.GetAggressiveness(), 50.0f);
    CGameObject& shooter = *player;
    TDamageInfo hit = Damage(20.0f, &shooter);
    mind.OnMessage(CHealthComponent::kMessageHit, &hit);
    EXPECT_FLOAT_EQ(mind.GetAggressiveness(), 49.9f) << "a hit of 20 of 100 at penalty 0.5";
    EXPECT_TRUE(mind.HasAggressivenessDropped());
    EXPECT_EQ(mind.GetState(), CAIComponent::STATE_ALERTED) << "a hit alarms a calm soldier";

    const struct {
        float value;
        int32_t shots;
        int32_t gapMin;
    } profiles[] = {{0.9f, 3, 30}, {0.8f, 3, 30}, {0.5f, 2, 20}, {0.1f, 1, 10}, {0.0f, 1, 10}};
    for (const auto& p : profiles) {
        mind.LockAggressiveness(p.value);
        int32_t low = -7;
        int32_t high = -7;
        mind.GetProfileShotInterval(low, high);
        EXPECT_EQ(mind.GetProfileBurstShots(), p.shots) << p.value;
        EXPECT_EQ(low, p.gapMin) << p.value;
    }

    // Locked, a frame with a target changes nothing, but a hit still lowers it.
    Npc(soldier)->ChangeTarget(player);
    mind.LockAggressiveness(60.0f);
    mind.UpdateAggressiveness(1000);
    EXPECT_EQ(mind.GetAggressiveness(), 60.0f);
    mind.OnMessage(CHealthComponent::kMessageHit, &hit);
    EXPECT_FLOAT_EQ(mind.GetAggressiveness(), 59.9f);
    mind.UnlockAggressiveness();
    mind.UpdateAggressiveness(1000);
    EXPECT_EQ(mind.GetAggressiveness(), 100.0f) << "clamped";
    EXPECT_FALSE(mind.HasAggressivenessDropped()) << "climbed back above the value before the drop";
}

// Accuracy: no target 0; nearer than the near distance 1 at once; between near and far the time in sight over
// the shortened ramp; from the far distance on the time in sight over the whole ramp. Every weapon gets it.
TEST_F(SoldierMindTest, AccuracyRampsWithDistanceAndTimeInSight) {
    CComponentAI data;
    data.accuracyNear = 10.0f;
    data.accuracyFar = 20.0f;
    data.accuracyRampMs = 2000;
    data.forgetRate = -1.0f;
    CGameObject& soldier = Soldier({0.0f, 0.0f, 0.0f}, kNoPatrol, data);
    CAIComponent& mind = Mind(soldier);
    CNPCComponent& npc = *Npc(soldier);
    CGameObject& weaponObject = MakeObject(90);
    CComponentNPCWeapon weaponData;
    auto* weapon = AddComponent<CNPCWeaponComponent>(weaponObject, CNPCWeaponComponent::kTypeId, &Keep(weaponData));
    weaponObject.Init(nullptr);
    npc.AddWeapon(&weaponObject);
    weapon->SetAccuracy(0.5f);
    mind.UpdateAccuracy();
    EXPECT_EQ(mind.GetAccuracy(), 0.0f) << "no target";
    EXPECT_EQ(weapon->GetAccuracy(), 0.0f);

    npc.ChangeTarget(player);
    CAwarenessComponent::TAwarenessEntry* entry = AddEntry(Awareness(soldier), player, CAwarenessComponent::ENTRY_VISIBLE);
    ASSERT_NE(entry, nullptr);
    const struct {
        float distance;
        float timeSeen;
        float accuracy;
    } cases[] = {
        {5.0f, 0.0f, 1.0f},      // near: at once
        {15.0f, 500.0f, 0.5f},   // halfway: a ramp of 1000 ms
        {15.0f, 1500.0f, 1.0f},  // past the shortened ramp
        {20.0f, 0.0f, 0.0f},     // far: nothing yet
        {30.0f, 1000.0f, 0.5f},  // far: half the whole ramp
        {30.0f, 2000.0f, 1.0f},
    };
    for (const auto& c : cases) {
        player->SetPosition({0.0f, c.distance, 0.0f});
        entry->timeSeen = c.timeSeen;
        mind.UpdateAccuracy();
        EXPECT_FLOAT_EQ(mind.GetAccuracy(), c.accuracy) << c.distance << " " << c.timeSeen;
        EXPECT_FLOAT_EQ(weapon->GetAccuracy(), c.accuracy);
        int32_t low = 0;
        int32_t high = 0;
        mind.GetAccuracyPercent(low, high);
        EXPECT_EQ(low, static_cast<int32_t>(c.accuracy * 100.0f));
    }
    entry->Clear();
    mind.UpdateAccuracy();
    EXPECT_EQ(mind.GetAccuracy(), 0.0f) << "no valid entry";
}

// The target choice asks the awareness with the soldier's own attack range (its engage range, doubled for
// class 2): a requested target is forced when the best other choice lies beyond half that range.
TEST_F(SoldierMindTest, TheTargetChoiceWeighsARequestAgainstTheSoldiersAttackRange) {
    CComponentNPC body;
    body.engageRange = 10.0f;
    CGameObject& requested = MakeObject(80);
    requested.SetTeam(1);
    requested.SetPosition({2.0f, 40.0f, 0.0f});
    Healthy(requested);
    player->SetPosition({2.0f, 10.0f, 0.0f});
    const struct {
        int32_t npcClass;
        float range;
        bool forced;
    } cases[] = {{0, 10.0f, true}, {2, 20.0f, false}};
    for (const auto& c : cases) {
        CGameObject& soldier = Soldier({2.0f, 2.0f, 0.0f}, kNoPatrol, {}, &body);
        CNPCComponent& npc = *Npc(soldier);
        CComponentNPC_Config config;
        config.npcClass = c.npcClass;
        npc.CopyConfig(config);
        npc.Init();
        ASSERT_EQ(npc.GetEngageRange(), c.range);
        // The player, 8 away, seen with little interest: the best other choice.
        CAwarenessComponent::TAwarenessEntry* entry =
            AddEntry(Awareness(soldier), player, CAwarenessComponent::ENTRY_VISIBLE);
        ASSERT_NE(entry, nullptr);
        entry->interest = 0.3f;
        npc.SetTarget(&requested);
        Mind(soldier).Update(33);
        EXPECT_EQ(Mind(soldier).GetState(), CAIComponent::STATE_COMBAT) << "class " << c.npcClass;
        EXPECT_EQ(npc.GetTarget(), c.forced ? &requested : player) << "class " << c.npcClass;
    }
}

// The script switches: a locked AI ignores alarms and hits, the attack timers reset at once, the cover lock
// holds the present point, a region links by id and 0 unlinks.
TEST_F(SoldierMindTest, ScriptSwitchesLockTheMindAndResetItsTimers) {
    CGameObject& soldier = Soldier({2.0f, 2.0f, 0.0f}, kNoPatrol);
    CAIComponent& mind = Mind(soldier);
    CNPCComponent& npc = *Npc(soldier);
    paramData on;
    on.flag = true;
    Command(soldier, CAIComponent::kLockAI, {on});
    EXPECT_TRUE(mind.IsAILocked());
    mind.OnMessage(CAwarenessComponent::kAlertMessage, nullptr);
    TDamageInfo hit = Damage(0.0f, nullptr);
    mind.OnMessage(CHealthComponent::kMessageHit, &hit);
    EXPECT_EQ(mind.GetState(), CAIComponent::STATE_IDLE);
    Command(soldier, CAIComponent::kLockAI, {paramData{}});
    mind.OnMessage(CAwarenessComponent::kAlertMessage, nullptr);
    EXPECT_EQ(mind.GetState(), CAIComponent::STATE_ALERTED) << "an alarm from another actor";
    EXPECT_EQ(mind.GetAggressiveness(), 50.0f) << "damage 0 costs nothing";

    npc.SetTimer(11, 4000.0f);
    Command(soldier, CAIComponent::kResetAttackTimers);
    EXPECT_LT(npc.GetTimer(11), 0.0f);
    EXPECT_NE(npc.GetFlags() & CNPCComponent::FLAG_AI_ORDER, 0u);

    Command(soldier, CAIComponent::kLockInCover, {on});
    EXPECT_TRUE(mind.IsLockedInCover());
    EXPECT_EQ(mind.GetLockedCoverPoint(), npc.GetCoverPoint());

    paramData unknown;
    unknown.intValue = 77;
    Command(soldier, CAIComponent::kLinkRegion, {unknown});
    EXPECT_EQ(mind.GetLinkedRegion(), nullptr);
}

// A teammate's hit tells the shooter it hit an ally: a busy shooter stops its attack and frees its slot; the
// hit still costs aggressiveness.
TEST_F(SoldierMindTest, AHitFromATeammateTellsTheShooter) {
    CComponentAI data;
    data.damagePenalty = 1.0f;
    CGameObject& soldier = Soldier({2.0f, 2.0f, 0.0f}, kNoPatrol, data);
    CGameObject& shooter = Soldier({5.0f, 2.0f, 0.0f}, kNoPatrol);
    Npc(shooter)->ChangeTarget(player);
    Npc(shooter)->SetMode(CNPCComponent::MODE_ATTACK);
    ASSERT_TRUE(ai->RequestAttackSlot(&shooter, player));
    TDamageInfo hit = Damage(10.0f, &shooter);
    Mind(soldier).OnMessage(CHealthComponent::kMessageHit, &hit);
    EXPECT_FLOAT_EQ(Mind(soldier).GetAggressiveness(), 49.9f);
    EXPECT_NE(Npc(shooter)->GetMode(), CNPCComponent::MODE_ATTACK);
    EXPECT_FALSE(ai->HasAttackSlot(&shooter));
}

} // namespace
} // namespace tests
