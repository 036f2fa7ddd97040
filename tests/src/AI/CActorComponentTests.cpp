/*
 * Drives an actor through the ways the game reaches it (script commands, animation track events,
 * messages and Update) and checks what arrives at its neighbours: director, awareness, health,
 * weapons, state set, navigation and physics. Many effects come in two steps, where a call changes
 * the actor's state and a later Update acts on it. The death tests follow one chain: StartDeath
 * picks landing or falling from the drop, the fall event releases the body, and Updates carry the
 * actor through landing to the health's death. Targets, guns and spawned objects may vanish in
 * between, and the actor must then see them as null.
 */
#include "AI/CActorComponent.h"
#include "AI/CMachineGunAIComponent.h"
#include "Data/CDataStream.h"
#include "Events/GameEvents.h"
#include "Physics/CRigidBody.h"

#include "ActorTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using vantor::core::vector3df;

namespace tests {
namespace {

paramData Integer(int32_t value) {
    paramData param;
    param.intValue = value;
    return param;
}

paramData Text(const char* text) {
    paramData param;
    param.text = text;
    return param;
}

using CActorComponentTest = ActorWorldTest;

TEST_F(CActorComponentTest, ArmingMakesItsWeaponsOnTheirNodesAndItsFallBodyOnce) {
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 5.0f});
    ASSERT_EQ(actor.GetWeaponCount(), 1u);
    ASSERT_NE(actor.GetWeapon(0), nullptr);
    EXPECT_EQ(actor.GetWeapon(0)->GetSecondAttachNode()->getName(), std::string("muzzle"));
    ASSERT_NE(actor.GetFallBody(), nullptr);
    CRigidBody* body = actor.GetFallBody();
    // Arming prepares the body but leaves it kinematic and outside the physics world; it joins the
    // world at the fall event of a death.
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FALSE(body->IsInWorld());
    EXPECT_FLOAT_EQ(body->GetLinearDamping(), 0.01f);
    EXPECT_FLOAT_EQ(body->GetAngularDamping(), 1.0f);
    EXPECT_FLOAT_EQ(body->GetMass(), 10.0f);
    // A second Init must keep the same body, as the pointer comparison shows, and not make
    // another.
    actor.Init();
    EXPECT_EQ(actor.GetFallBody(), body);
    // Without a patrol area the answer is the zero vector, not the actor's own place at z = 5.
    EXPECT_EQ(actor.GetPatrolRandomPoint(), vector3df(0.0f, 0.0f, 0.0f));
}

TEST_F(CActorComponentTest, TargetingThePlayerPlaysOneSpottedSoundAndSkipsTheLastBark) {
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 5.0f});
    // The number 0 given to the command comes out as the player, and the target must reach both
    // the actor and its awareness.
    Command(*actor.GetOwner(), "set_target", {Integer(0)});
    EXPECT_EQ(actor.GetTarget(), player);
    EXPECT_EQ(Awareness(*actor.GetOwner()).GetTarget(), player);
    ASSERT_EQ(spotted.played.size(), 1u);
    const int32_t first = spotted.played[0];
    // The last bark is kept at the director, shared between actors, which is why the second actor
    // below can avoid repeating the first one's sound.
    EXPECT_EQ(ai->GetLastSpottedBark(), first);
    // Targeting the player again changes nothing; another target then the player again while a spotted
    // sound plays starts none.
    Command(*actor.GetOwner(), "set_target", {Integer(0)});
    EXPECT_EQ(spotted.played.size(), 1u);
    // Dropping the target first makes the next SetTarget a real change; otherwise it would be
    // ignored as a repeat and say nothing about the sound still playing.
    actor.SetTarget(nullptr);
    spotted.playing = {first};
    actor.SetTarget(player);
    EXPECT_EQ(spotted.played.size(), 1u);

    // The same pick as the last bark gives way to the next sound of the list.
    spotted.playing.clear();
    CActorComponent& other = MakeActor({5.0f, 0.0f, 5.0f});
    // Seeded after the actor is made and right before the pick, so that random draws during arming
    // cannot shift the result.
    CActorComponent::SeedRandomStream(1);
    other.SetTarget(player);
    ASSERT_EQ(spotted.played.size(), 2u);
    EXPECT_NE(spotted.played[1], first);
}

TEST_F(CActorComponentTest, ADeadTargetIsDroppedWithoutSideEffects) {
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 5.0f});
    CGameObject& enemy = MakeObject(5);
    MakeHealthy(HealthData(), &enemy);
    actor.SetTarget(&enemy);
    Health(enemy).Kill();
    // Update clears the dead target itself instead of calling SetTarget(nullptr), so the awareness
    // still holds the enemy afterwards.
    actor.Update(16);
    EXPECT_EQ(actor.GetTarget(), nullptr);
    EXPECT_TRUE(spotted.played.empty());
    EXPECT_EQ(Awareness(*actor.GetOwner()).GetTarget(), &enemy) << "only SetTarget tells the awareness";
}

TEST_F(CActorComponentTest, FireEventsShootTheIndexedWeaponAtTheTargetsHeight) {
    CActorComponent& actor = MakeActor({0.0f, -90.0f, 1.0f});
    TrackEvent(actor, CActorComponent::kEventFire, 0);
    EXPECT_EQ(ObjectsInUse(kShot), 0) << "no target";
    actor.SetTarget(player);
    // The actor has one weapon, so both -1 and 1 lie outside the list and must be ignored, even
    // with a target set.
    TrackEvent(actor, CActorComponent::kEventFire, -1);
    TrackEvent(actor, CActorComponent::kEventFire, 1);
    EXPECT_EQ(ObjectsInUse(kShot), 0);

    struct SCase {
        bool high;
        float height;
    };
    // The line-of-fire flag chooses the height aimed at on the target: 1.2 when low, 1.9 when
    // high.
    for (const SCase c : {SCase{false, 1.2f}, SCase{true, 1.9f}}) {
        SCOPED_TRACE(c.high);
        actor.SetLineOfFireHigh(c.high);
        // Counted anew per case, because the shot of the first case may still be in use when the
        // second one fires.
        const int32_t before = ObjectsInUse(kShot);
        TrackEvent(actor, CActorComponent::kEventFire, 0);
        ASSERT_EQ(ObjectsInUse(kShot), before + 1);
        // The shot heads from the muzzle (0, -89, 2) for the player's chest at (0, 10, height).
        const CGameObjectPool* pool = level.FindObjectPool(kShot);
        const CProjectileComponent* shot = nullptr;
        for (int32_t i = 0; i < pool->GetCapacity(); ++i) {
            auto* candidate = static_cast<CProjectileComponent*>(pool->GetObject(i)->GetComponent(COMPONENT_PROJECTILE));
            // Pool slots say nothing about age, so the newest shot is found as the active one with
            // the highest serial.
            if (candidate->IsActive() && (shot == nullptr || candidate->GetSerial() > shot->GetSerial())) {
                shot = candidate;
            }
        }
        ASSERT_NE(shot, nullptr);
        const vector3df direction = vector3df(shot->GetAimPoint() - shot->GetStartPoint()).normalize();
        // Comparing unit vectors leaves the distance to the aim point out. From the muzzle the way
        // is (0, 99, -0.8) when low and (0, 99, -0.1) when high, giving Z of about -0.0081 and
        // -0.0010, far enough apart for the tolerance of 0.0001.
        const vector3df expected = vector3df(vector3df(0.0f, 10.0f, c.height) - vector3df(0.0f, -89.0f, 2.0f)).normalize();
        EXPECT_NEAR(direction.X, expected.X, 1e-4f);
        EXPECT_NEAR(direction.Y, expected.Y, 1e-4f);
        EXPECT_NEAR(direction.Z, expected.Z, 1e-4f);
    }
}

TEST_F(CActorComponentTest, ExplosionAndSpawnEventsActFromTheOwner) {
    CActorComponent& actor = MakeActor({3.0f, 4.0f, 5.0f});
    EventLog explosions;
    global.AddReceiver(EVENT_GRENADE_EXPLODE, &explosions);
    global.Update();
    TrackEvent(actor, CActorComponent::kEventExplode);
    global.Update();
    ASSERT_EQ(explosions.ids.size(), 1u);
    const auto& explosion = explosions.As<EvGrenadeExplode>(0);
    EXPECT_EQ(explosion.centre[0], 3.0f);
    EXPECT_EQ(explosion.centre[2], 5.0f);
    EXPECT_EQ(explosion.damage, 30.0f);
    EXPECT_EQ(explosion.radius, 5.0f);
    EXPECT_EQ(explosion.playerIndex, 255);
    // The source travels as the number of the owner's handle, not as a pointer.
    EXPECT_EQ(explosion.source, actor.GetOwner()->GetHandle().ToNumber());
    EXPECT_EQ(explosion.reportId, -1);
    EXPECT_EQ(explosion.value, 1);

    // Absolute positions in the scene graph are cached, so they are refreshed before the spawn
    // event takes its place from the actor.
    actor.GetOwner()->GetSceneNode()->updateAbsolutePositionTree(true);
    TrackEvent(actor, CActorComponent::kEventSpawn);
    CGameObject* spawned = actor.GetSpawnedObject();
    ASSERT_NE(spawned, nullptr);
    // The owner stands at (3, 4, 5), so the object appears 1 ahead and 1 up, the same offset the
    // muzzle has in the firing test.
    EXPECT_EQ(spawned->GetPosition(), vector3df(3.0f, 5.0f, 6.0f));
    EXPECT_GE(spawned->GetId(), CGameObject::kFirstUniqueId);
    // Given back to its pool, it is no longer the actor's.
    spawned->ReturnToPool();
    // A pooled object still exists after its return, so the actor has to recognise that it was
    // given back, not merely that it was destroyed.
    EXPECT_EQ(actor.GetSpawnedObject(), nullptr);
    actor.Update(16);
}

TEST_F(CActorComponentTest, HitsFromItsOwnKindDoNoHarmAndOthersRaiseTheAttackersScore) {
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 5.0f});
    CGameObject& ally = MakeObject(6);
    // The extra bit 0x80 does not hide the kind: the ally still counts as one of the actor's own.
    ally.SetTargetClass(3 | 0x80);
    auto* recorder = new MessageRecorder(&ally);
    ally.AddComponent(recorder);
    TDamageInfo friendly = Hit(20.0f);
    friendly.source = &ally;
    actor.OnMessage(CHealthComponent::kMessageHit, &friendly);
    // The actor cancels the harm by writing 0 into the caller's damage record, so whoever reads
    // that record next finds nothing to apply.
    EXPECT_EQ(friendly.amount, 0.0f);
    ASSERT_EQ(recorder->heard.size(), 1u);
    EXPECT_EQ(recorder->heard[0].first, CActorComponent::kMessageHitByOwnKind);
    // The attacker gets the message, with the actor it hit as the parameter.
    EXPECT_EQ(recorder->heard[0].second, actor.GetOwner());
    EXPECT_EQ(Awareness(*actor.GetOwner()).FindTargetEntry(&ally), nullptr);

    TDamageInfo hostile = Hit(20.0f);
    hostile.source = player;
    actor.OnMessage(CHealthComponent::kMessageHitInCooldown, &hostile);
    const CAwarenessComponent::TAwarenessEntry* entry = Awareness(*actor.GetOwner()).FindTargetEntry(player);
    ASSERT_NE(entry, nullptr);
    // The score counts hits, not damage: 20 points of damage add 1. A hit that arrives during the
    // cooldown counts too.
    EXPECT_EQ(entry->hitScore, 1.0f);
    EXPECT_NE(entry->flags & CAwarenessComponent::ENTRY_RECENT, 0u);
}

TEST_F(CActorComponentTest, MeleeReachesWithTheScaleInsideTheConeAtAVisibleTarget) {
    // The player stands at (0, 10, 0); the reach point lies 0.25 ahead of the actor.
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 0.0f});
    int32_t kind = -1;
    HealthListener& listener = Listen(Health(*player), 60, true, false);
    listener.react = [&kind](int message, void* parameter) {
        // The parameter's type depends on the message, so the cast is made for hits alone.
        if (message == CHealthComponent::kMessageHit) {
            kind = static_cast<TDamageInfo*>(parameter)->kind;
        }
    };
    actor.SetTarget(player);
    actor.GetOwner()->SetScale({1.0f, 0.01f, 1.0f});
    actor.MeleeHit(false);
    EXPECT_EQ(Health(*player).GetHealth(), 100.0f) << "not visible";
    See(actor, *player);
    actor.MeleeHit(false);
    EXPECT_EQ(Health(*player).GetHealth(), 100.0f) << "3.2 + 0.5 does not reach 9.75";
    // The reach grows with the y scale: three times the scale turns 3.2 into 9.6, and 9.6 + 0.5 =
    // 10.1 covers the distance of 9.75.
    actor.GetOwner()->SetScale({1.0f, 0.03f, 1.0f});
    actor.MeleeHit(true);
    // The heavy blow takes 7 of the 100 points; the two failed attempts before it took none.
    EXPECT_EQ(Health(*player).GetHealth(), 93.0f);
    EXPECT_EQ(kind, CActorComponent::kHeavyMeleeKind);

    // Outside the 90-degree cone, or above the actor's head, nothing.
    player->SetPosition({10.0f, 1.0f, 0.0f});
    // The player is now more than 80 degrees to the side, while a 90-degree cone allows 45 on
    // either side.
    actor.MeleeHit(false);
    player->SetPosition({0.0f, 5.0f, 2.5f});
    // Straight ahead and well within reach at a distance of about 5, so the height of 2.5 is the
    // one thing that rules this blow out.
    actor.MeleeHit(false);
    EXPECT_EQ(Health(*player).GetHealth(), 93.0f);
}

// The test state set has one layer (no animation tree): layer 1 plays nothing, so no attack can start.
TEST_F(CActorComponentTest, AttackQueriesFollowTheStateIds) {
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(actor.IsAttacking());
    stateSet->SetState(0, ROW_ATTACK, 0, -1);
    EXPECT_TRUE(actor.IsAttacking());
    actor.SetTarget(player);
    See(actor, *player);
    EXPECT_FALSE(actor.CanAttack(30.0f)) << "layer 1 plays neither state id 3 nor 14";

    // "set_state" only while free.
    Command(*actor.GetOwner(), "set_state", {Text("Idle")});
    EXPECT_EQ(stateSet->GetCurrentState(0), ROW_IDLE);
    // The Attack row exists, as the start of the test shows, so it is the mounted mode that makes
    // the command below go unheeded.
    actor.SetMode(CActorComponent::MODE_MOUNTED);
    Command(*actor.GetOwner(), "set_state", {Text("Attack")});
    EXPECT_EQ(stateSet->GetCurrentState(0), ROW_IDLE);
}

TEST_F(CActorComponentTest, CancellingAnAttackMovesOnAndNeverReturnsToAnIdleAttackAtRowZero) {
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 0.0f});
    actor.DoAttack("Unknown", 0, false, 0, false);
    // A name the state set lacks leaves the row at -1 and starts nothing.
    EXPECT_EQ(actor.GetAttackRow(), -1);
    actor.DoAttack("Attack", 0, true, 500, false);
    EXPECT_EQ(actor.GetAttackRow(), ROW_ATTACK);
    EXPECT_EQ(stateSet->GetCurrentState(0), ROW_ATTACK);
    // The fourth argument becomes the sweep time in milliseconds, which Update counts down by its
    // own step: 500 - 100 = 400.
    EXPECT_EQ(actor.GetSweepTimeLeft(), 500);
    actor.Update(100);
    EXPECT_EQ(actor.GetSweepTimeLeft(), 400);
    EXPECT_EQ(actor.GetIdleAttackRow(), ROW_IDLE_ATTACK);
    // The attack state is left by hand, so the actor still has an attack on record while Idle
    // already plays. Cancelling must then leave Idle alone, although an idle attack row is known.
    stateSet->SetState(0, ROW_IDLE, 0, -1);
    actor.CancelAttack(0);
    EXPECT_EQ(stateSet->GetCurrentState(0), ROW_IDLE);
}

TEST_F(CActorComponentTest, TicketsComeFromTheDirectorsSlots) {
    ai->SetMaxActiveEnemies(1, false);
    CActorComponent& first = MakeActor({0.0f, 0.0f, 0.0f});
    CActorComponent& second = MakeActor({1.0f, 0.0f, 0.0f});
    first.SetTarget(player);
    second.SetTarget(player);
    EXPECT_TRUE(first.GetAttackTicket());
    // Asking again while holding a ticket succeeds without using a second slot: the single release
    // below is enough to free the place for the other actor.
    EXPECT_TRUE(first.GetAttackTicket());
    EXPECT_FALSE(second.GetAttackTicket());
    first.ReleaseAttackTicket();
    EXPECT_TRUE(second.GetAttackTicket());
}

TEST_F(CActorComponentTest, PlacesComeFromThePatrolAreaAndTheNavigationSpace) {
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 10.0f});
    actor.SetPatrolArea({10.0f, 20.0f, 0.0f});
    SetRandomSeed(5);
    const vector3df point = actor.GetPatrolRandomPoint();
    // The same seed replays the draws made inside GetPatrolRandomPoint, so x must be drawn before
    // y here as well. A draw of 150, for example, gives x = 10 * 0.01 * 50 = 5.
    SetRandomSeed(5);
    const float x = 10.0f * 0.01f * static_cast<float>(RandomInt(200) - 100);
    const float y = 20.0f * 0.01f * static_cast<float>(RandomInt(200) - 100);
    // Height comes from the actor (10), not from the patrol area, whose z is 0.
    EXPECT_EQ(point, vector3df(x, y, 10.0f));

    vector3df out(1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(actor.GetPositionAroundTarget(player, out));
    // The place lies 8 units from the player on the line towards the actor: about (0, 4.34, 5.66).
    const vector3df expected = vector3df(0.0f, 10.0f, 0.0f) - vector3df(0.0f, 10.0f, -10.0f).normalize() * 8.0f;
    EXPECT_NEAR(out.Y, expected.Y, 1e-4f);
    EXPECT_NEAR(out.Z, expected.Z, 1e-4f);
    // The space now spans -1 to 1 on each axis, so the place computed above falls outside it. The
    // call fails and must leave the caller's vector as it was.
    SetNavSpace(NavSpaceBuilder({-1.0f, -1.0f, -1.0f}, 2, 2, 2, 1.0f));
    out = vector3df(1.0f, 2.0f, 3.0f);
    EXPECT_FALSE(actor.GetPositionAroundTarget(player, out));
    EXPECT_EQ(out, vector3df(1.0f, 2.0f, 3.0f));

    // Only flag 2 plans; a point outside the space is refused.
    EXPECT_FALSE(actor.MoveInPosition({0.5f, 0.5f, 0.5f}, 1));
    EXPECT_FALSE(PathEnd());
    EXPECT_TRUE(actor.MoveInPosition({0.5f, 0.5f, 0.5f}, 2));
    EXPECT_EQ(PathEnd(), vector3df(0.5f, 0.5f, 0.5f));
    // The value 3 contains flag 2, so planning is tried and the point itself is refused. The path
    // planned just before is gone afterwards.
    EXPECT_FALSE(actor.MoveInPosition({5.0f, 5.0f, 5.0f}, 3));
    EXPECT_FALSE(PathEnd());
}

TEST_F(CActorComponentTest, KeepingTheTargetInSightTurnsTheNavigationToIt) {
    // The player lies along -x: a yaw of 90 degrees.
    CActorComponent& actor = MakeActor({10.0f, 10.0f, 0.0f});
    actor.SetTarget(player);
    actor.Update(16);
    EXPECT_TRUE(navigation->GetFaceMovement());
    EXPECT_TRUE(navigation->IsUpright());
    TrackEvent(actor, CActorComponent::kEventKeepTargetInSight);
    // Facing is handed to the navigation during Update, so the event needs one more Update before
    // the checks.
    actor.Update(16);
    EXPECT_FALSE(navigation->GetFaceMovement());
    EXPECT_FALSE(navigation->IsUpright());
    EXPECT_EQ(navigation->GetFacingMode(), AirNavigationComponent::kFacingEuler);
    // The remainder compares angles as directions: -270 or 450 degrees would pass for 90 too.
    EXPECT_NEAR(std::remainder(navigation->GetTargetAngles().Z - 90.0f, 360.0f), 0.0f, 1e-3f);
    // A node change ends the keeping in sight, so an actor does not carry it from one state into
    // the next.
    actor.OnNodesChanged();
    EXPECT_FALSE(actor.IsKeepingTargetInSight());
}

TEST_F(CActorComponentTest, ActivationRegistersTheActiveEnemy) {
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 0.0f});
    actor.OnMessage(CActorComponent::kMessageActivated, nullptr);
    // The message has no parameter; the actor enters its own owner at the director and takes it
    // out again on deactivation.
    EXPECT_EQ(ai->GetActiveEnemyCount(), 1);
    actor.OnMessage(CActorComponent::kMessageDeactivated, nullptr);
    EXPECT_EQ(ai->GetActiveEnemyCount(), 0);
}

TEST_F(CActorComponentTest, AHoveringActorKeepsItsHeightAboveTheSpaceWhenMoved) {
    CComponentActor data = ActorData();
    data.hover = true;
    data.hoverValue = 1.0f;
    // Made at 42 over a space that ends at 32: it hovers 10 above the space.
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 42.0f}, data);
    actor.GetOwner()->SetPosition({1.0f, 2.0f, 3.0f});
    // SetPosition alone adds no height. The message makes the actor put its 10 on top of the new
    // place, so z goes from 3 to 13.
    actor.OnMessage(CActorComponent::kMessageMoved, nullptr);
    EXPECT_EQ(actor.GetOwner()->GetPosition(), vector3df(1.0f, 2.0f, 13.0f));

    // Dead, it no longer hovers.
    Health(*actor.GetOwner()).Kill();
    actor.OnMessage(CActorComponent::kMessageMovedToo, nullptr);
    // A living actor would have been lifted by another 10, to 23.
    EXPECT_EQ(actor.GetOwner()->GetPosition().Z, 13.0f);
}

// --- Death -------------------------------------------------------------------------------------------

TEST_F(CActorComponentTest, TheDropBelowChoosesTheDeath) {
    // With the floor at 0, an actor's height is also its drop: 1.5 goes straight to the landing,
    // while 10 and 20 fall with different start states.
    MakeWideFloor(0.0f);
    struct SCase {
        float height;
        int32_t state;
        int32_t row;
    };
    const SCase cases[] = {
        {1.5f, CActorComponent::DEATH_LANDING, ROW_DEATH_LANDING},
        {10.0f, CActorComponent::DEATH_FALLING, ROW_DEATH_START_LOW},
        {20.0f, CActorComponent::DEATH_FALLING, ROW_DEATH_START},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.height);
        CActorComponent& actor = MakeActor({0.0f, 0.0f, c.height});
        actor.StartDeath();
        EXPECT_EQ(actor.GetDeathState(), c.state);
        EXPECT_EQ(stateSet->GetCurrentState(0), c.row);
        // StartDeath only begins the sequence; the health's own death follows at the end of the
        // landing.
        EXPECT_FALSE(Health(*actor.GetOwner()).IsDead());
    }
    // No start state for the drop: hidden at once, without the health's kill.
    CActorComponent& bare = MakeActor({0.0f, 0.0f, 20.0f}, ActorData(), States({"Idle"}));
    bare.StartDeath();
    EXPECT_EQ(bare.GetDeathState(), CActorComponent::DEATH_DEAD);
    EXPECT_FALSE(bare.GetOwner()->IsVisible());
    EXPECT_FALSE(Health(*bare.GetOwner()).IsDead());
}

TEST_F(CActorComponentTest, AFallLandsNearTheGroundAndTheLandingEndsInTheHealthsDeath) {
    MakeWideFloor(0.0f);
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 10.0f});
    CGameObject& owner = *actor.GetOwner();
    actor.StartDeath();
    ASSERT_EQ(actor.GetDeathState(), CActorComponent::DEATH_FALLING);
    actor.Update(16);
    // The falling state alone does not move the owner; it stays in place until the track event
    // releases the body.
    EXPECT_EQ(owner.GetPosition().Z, 10.0f) << "nothing before the fall event";
    TrackEvent(actor, CActorComponent::kEventFall);
    EXPECT_TRUE(actor.GetFallBody()->IsInWorld());
    EXPECT_FALSE(actor.GetFallBody()->IsKinematic());
    int frames = 0;
    // The limit of 500 frames, 8 seconds of simulated time, makes a fall that does not land fail
    // at the assertion below instead of looping on.
    while (actor.GetDeathState() == CActorComponent::DEATH_FALLING && frames < 500) {
        physics.StepSimulation(16);
        // Read before Update, which may raise the actor on landing, so that the value is the
        // height at which the ground was noticed.
        const float bodyZ = actor.GetFallBody()->GetPosition().Z;
        actor.Update(16);
        if (actor.GetDeathState() == CActorComponent::DEATH_LANDING) {
            EXPECT_LE(bodyZ, 1.4f + 1e-4f);
            // A body found at 1.3 above the floor, for example, is raised by 0.1.
            EXPECT_NEAR(owner.GetPosition().Z, 1.4f, 1e-3f) << "raised by 1.4 minus the distance";
        }
        ++frames;
    }
    ASSERT_EQ(actor.GetDeathState(), CActorComponent::DEATH_LANDING);
    // The fall from 10 began with the low start state, and the landing has to be the matching low
    // one.
    EXPECT_EQ(stateSet->GetCurrentState(0), ROW_DEATH_LANDING_LOW);
    actor.Update(16);
    EXPECT_EQ(actor.GetDeathState(), CActorComponent::DEATH_LANDING) << "the landing still plays";
    // Leaving the landing state by hand stands for the end of its animation. The next Update kills
    // through the health, and one more makes the actor dead.
    stateSet->SetState(0, ROW_IDLE, 0, -1);
    actor.Update(16);
    EXPECT_EQ(actor.GetDeathState(), CActorComponent::DEATH_DYING);
    EXPECT_TRUE(Health(owner).IsDead());
    actor.Update(16);
    EXPECT_EQ(actor.GetDeathState(), CActorComponent::DEATH_DEAD);
}

TEST_F(CActorComponentTest, SavingADeadActorLoadsItHiddenAndDead) {
    CActorComponent& dead = MakeActor({0.0f, 0.0f, 0.0f});
    Health(*dead.GetOwner()).Kill();
    CDataStream stream(8);
    dead.SaveState(stream);
    // A single byte is saved: 1 for a dead actor, 0 for a living one.
    ASSERT_EQ(stream.GetSize(), 1);
    EXPECT_EQ(stream.GetData()[0], 1);
    CActorComponent& restored = MakeActor({0.0f, 0.0f, 0.0f});
    // Writing left the position at the end of the stream, so it is set back before the load.
    stream.SetPosition(0);
    restored.LoadState(stream);
    EXPECT_EQ(restored.GetDeathState(), CActorComponent::DEATH_DEAD);
    // Loading goes straight to the final state, hidden, without playing the death again.
    EXPECT_FALSE(restored.GetOwner()->IsVisible());

    CActorComponent& alive = MakeActor({0.0f, 0.0f, 0.0f});
    CDataStream living(8);
    alive.SaveState(living);
    EXPECT_EQ(living.GetData()[0], 0);
    living.SetPosition(0);
    alive.LoadState(living);
    EXPECT_EQ(alive.GetDeathState(), CActorComponent::DEATH_ALIVE);
    EXPECT_TRUE(alive.GetOwner()->IsVisible());
}

// --- Machine guns and held objects ---------------------------------------------------------------------

TEST_F(CActorComponentTest, MountingAMachineGunSeatsTheActorAndTellsThePreviousUser) {
    CGameObject& gun = MakeObject(30);
    gun.SetId(300);
    auto* machineGun = new CMachineGunAIComponent(&gun);
    gun.AddComponent(machineGun);
    const vantor::Ptr<vantor::scene::ISceneNode> seat(new vantor::scene::CEmptySceneNode(0));
    gun.GetSceneNode()->addChild(seat);
    machineGun->SetSeatNode(seat);
    CGameObject& previous = MakeObject(31);
    auto* recorder = new MessageRecorder(&previous);
    previous.AddComponent(recorder);
    // The gun is already taken, so mounting has to displace a user and not just fill an empty
    // seat.
    machineGun->SetUser(&previous);

    CActorComponent& actor = MakeActor({5.0f, 5.0f, 5.0f});
    paramData gunParam;
    gunParam.object = &gun;
    Command(*actor.GetOwner(), "use_machinegun_from_car", {gunParam});
    EXPECT_EQ(actor.GetMode(), CActorComponent::MODE_MOUNTED);
    EXPECT_EQ(machineGun->GetUser(), actor.GetOwner());
    ASSERT_EQ(recorder->heard.size(), 1u);
    // The displaced user learns of it as a script command, carried by the ordinary message call.
    EXPECT_EQ(recorder->heard[0].first, SScriptCommand::kMessage);
    EXPECT_EQ(recorder->commands[0], CMachineGunAIComponent::kTakenCommand);
    EXPECT_EQ(actor.GetOwner()->GetSceneNode()->getParent(), seat.get());
    // The position is relative to the seat, so zero places the actor exactly on it and its earlier
    // (5, 5, 5) is dropped.
    EXPECT_EQ(actor.GetOwner()->GetSceneNode()->getPosition(), vector3df());

    // The gun destroyed while held is simply gone.
    Destroy(gun);
    // The gun is destroyed without a dismount, so the actor must notice by itself that the object
    // it holds no longer exists.
    EXPECT_EQ(actor.GetMachineGunObject(), nullptr);
    actor.Update(16);
}

TEST_F(CActorComponentTest, HeldObjectsDestroyedOrPooledAreNotTouchedAgain) {
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 0.0f});
    CGameObject& enemy = MakeObject(5);
    MakeHealthy(HealthData(), &enemy);
    actor.SetTarget(&enemy);
    actor.GetOwner()->GetSceneNode()->updateAbsolutePositionTree(true);
    TrackEvent(actor, CActorComponent::kEventSpawn);
    ASSERT_NE(actor.GetSpawnedObject(), nullptr);
    Destroy(enemy);
    // The spawned object is returned to its pool rather than destroyed, so the two held objects
    // vanish in different ways and both must read as null.
    level.ReleaseAll();
    EXPECT_EQ(actor.GetTarget(), nullptr);
    EXPECT_EQ(actor.GetSpawnedObject(), nullptr);
    actor.Update(16);
    TrackEvent(actor, CActorComponent::kEventFire, 0);
    actor.MeleeHit(true);
    // Even the widest angle finds nothing to attack, because the target is gone.
    EXPECT_FALSE(actor.CanAttack(180.0f));

    // The actor goes with its weapons and its fall body, in the world or not.
    MakeWideFloor(0.0f);
    CActorComponent& faller = MakeActor({0.0f, 0.0f, 10.0f});
    faller.StartDeath();
    TrackEvent(faller, CActorComponent::kEventFall);
    physics.StepSimulation(16);
    // The faller's body is in the physics world at this moment, so destroying the actor has to
    // take it out. The step that follows would otherwise run over a body that no longer exists.
    objects.clear();
    physics.StepSimulation(16);
}

} // namespace
} // namespace tests
