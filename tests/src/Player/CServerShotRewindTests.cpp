/*
 * Exercises the server's rewinding of participants for a shot, from recorded positions up to the
 * damage a projectile does. A position history answers where a participant stood at a given match
 * time; CServerShotRewind works out that time from the match clock, the shot's latency and the
 * shooter's ping, and moves participants there for as long as it lives. The fixture holds the
 * clock still, and its helpers start a session and join objects to slots with two records a second
 * apart. The tests check places during the rewind and again after it ends.
 */
#include "GameThread/GameTime.h"
#include "Level/CZone.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/PlayerPositionHistory.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/ComponentTypeId.h"
#include "Physics/CPhysicsCollisionBody.h"
#include "Physics/CPlayerMechComponent.h"
#include "Player/CServerShotRewind.h"

#include "tests/src/Multiplayer/HostedSession.h"
#include "ProjectileTestWorld.h"
#include "platform/app/RunLoopClock.h"
#include "tests/src/Objects/TestComponent.h"

#include <gtest/gtest.h>

#include <memory>

using vantor::core::vector3df;

namespace {

void ExpectNear(const vector3df& actual, const vector3df& expected, const char* what) {
    EXPECT_NEAR(actual.X, expected.X, 1e-4f) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 1e-4f) << what;
    EXPECT_NEAR(actual.Z, expected.Z, 1e-4f) << what;
}

TEST(PlayerPositionHistoryTest, ThePastIsInterpolatedBetweenRecordsAndExtrapolatedBeyondThem) {
    PlayerPositionHistory history;
    const vector3df current{7, 7, 7};
    // A line through the past needs two records, so an empty history and one with a single record
    // both answer with the position passed in as current.
    ExpectNear(history.GetPositionAt(1500, current), current, "empty");
    history.Record({0, 0, 0}, 1000);
    ExpectNear(history.GetPositionAt(1500, current), current, "one record");
    history.Record({10, 0, 0}, 2000);
    history.Record({10, 20, 0}, 3000);
    // Beyond either end the nearest pair of records is carried on in a straight line. At 500 the
    // first pair's 10 per 1000 ms gives x = 0 - 5 = -5; at 3500 the last pair's 20 per 1000 ms
    // gives y = 20 + 10 = 30.
    const struct {
        int32_t time;
        vector3df expected;
        const char* what;
    } cases[] = {
        {1500, {5, 0, 0}, "between the first two"},  {2000, {10, 0, 0}, "on a record"},
        {2500, {10, 10, 0}, "between the last two"}, {500, {-5, 0, 0}, "before the first"},
        {3500, {10, 30, 0}, "after the last"},       {1000, {0, 0, 0}, "on the first"},
    };
    for (const auto& c : cases) {
        ExpectNear(history.GetPositionAt(c.time, current), c.expected, c.what);
    }
}

TEST(PlayerPositionHistoryTest, RecordsKeepTheirOrderAndTheNewestWithinCapacity) {
    PlayerPositionHistory history;
    history.Record({0, 0, 0}, 100);
    // A second record at the same time does not add to the count, and its position is the one that
    // stays. Two records with equal times would leave no span to interpolate over.
    history.Record({1, 0, 0}, 100);
    ASSERT_EQ(history.GetCount(), 1);
    EXPECT_EQ(history.GetRecord(0).x, 1.0f);
    // The clock went back: the history starts over from the new record.
    history.Record({2, 0, 0}, 200);
    history.Record({3, 0, 0}, 150);
    ASSERT_EQ(history.GetCount(), 1);
    EXPECT_EQ(history.GetRecord(0).time, 150);

    history.Clear();
    // Six records more than fit push out the six oldest, with times 0 to 50. The first one kept is
    // i = 6 at time 60, the last is i = kCapacity + 5.
    for (int i = 0; i < PlayerPositionHistory::kCapacity + 6; ++i) {
        history.Record({static_cast<float>(i), 0, 0}, i * 10);
    }
    ASSERT_EQ(history.GetCount(), PlayerPositionHistory::kCapacity);
    EXPECT_EQ(history.GetRecord(0).time, 60);
    EXPECT_EQ(history.GetRecord(PlayerPositionHistory::kCapacity - 1).x, PlayerPositionHistory::kCapacity + 5.0f);
    // 65 lies halfway between the records at 60 and 70, so x is halfway between 6 and 7.
    ExpectNear(history.GetPositionAt(65, {}), {6.5f, 0, 0}, "inside the kept records");
}

// The session's players point at the world's objects. Each test starts its own session, because
// hosting decides whether anything is rewound, and only then joins objects to its slots.
class ServerShotRewindTest : public tests::ProjectileWorldTest {
protected:
    // The match clock reads this while the test runs.
    static constexpr int32_t kMatchTime = 10000;

    void SetUp() override {
        ProjectileWorldTest::SetUp();
        shooterZone.AddActiveRef();
        // Virtual time has to be on before the game time is reset, so that the match clock base
        // taken from it later does not drift while a test runs.
        platform::app::RunLoopClock::useVirtualTime(100.0);
        ResetTimeMs();
        GetTimeMs();
    }
    void TearDown() override {
        // The session goes before the objects, since its players point at them.
        session.reset();
        for (const std::unique_ptr<CGameObject>& object : objects) {
            // shooterZone is a member of this class and so is destroyed before the base's objects;
            // they must let go of it here.
            object->SetZone(nullptr);
        }
        ProjectileWorldTest::TearDown();
        platform::app::RunLoopClock::useSystemTime();
        ResetTimeMs();
    }
    void StartSession(bool hosting) {
        session = std::make_unique<tests::HostedSession>(hosting);
        // Match time is the game time less this base, so now - (now - 10000) reads 10000. The
        // ASSERT below leaves only this helper, not the test that called it.
        session->SetMatchClockBase(GetTimeMs() - kMatchTime);
        ASSERT_EQ(session->GetMatchTime(), kMatchTime);
    }
    // The participant of the slot, whose object stands at now and went from (0, y, 0) at 9000 to (10, y, 0)
    // at 10000: at 9500 it stood at (5, y, 0).
    MpPlayer& Join(int32_t slot, CGameObject& object, const vector3df& now) {
        MpPlayer& player = session->GetPlayer(slot);
        player.playerIndex = slot;
        player.active = true;
        player.gameObject = &object;
        object.SetActive(true);
        object.SetPosition(now);
        // Only x changes in the records. The tests pass 20 as the present x, which matches neither
        // record, so a rewound object can be told from one left alone.
        player.positionHistory.Record({0, now.Y, now.Z}, 9000);
        player.positionHistory.Record({10, now.Y, now.Z}, 10000);
        return player;
    }

    std::unique_ptr<tests::HostedSession> session;
    // Only a shooter in an active zone hurts.
    CZone shooterZone;
};

TEST_F(ServerShotRewindTest, TheServerMovesOnlyTheParticipantsThatMayBeRewoundAndPutsThemBack) {
    StartSession(true);
    enum Kind {
        PLAIN,
        SKIPPED,
        OVERRIDDEN,
        INACTIVE,
        DEAD,
        GUN,
        MECH,
        IDLE_GUN,
        REMOTE_WORD0,
        REMOTE_WORD1,
        REMOTE_CLEAR
    };
    const struct {
        Kind kind;
        bool rewound;
        const char* what;
    } cases[] = {
        {PLAIN, true, "a remote participant"},
        {SKIPPED, false, "the skip flag"},
        {OVERRIDDEN, false, "the override word"},
        {INACTIVE, false, "an inactive object"},
        {DEAD, false, "a dead object"},
        {GUN, false, "the own player on a mounted gun"},
        {MECH, false, "the own player in a mech"},
        {IDLE_GUN, true, "the own player with its gun and mech behaviours off"},
        {REMOTE_WORD0, false, "the remote player's first state word"},
        {REMOTE_WORD1, false, "the remote player's second state word"},
        {REMOTE_CLEAR, true, "a remote player with both state words clear"},
    };
    for (const auto& c : cases) {
        session->ClearPlayers();
        // The gun and mech cases concern the own player, which is slot 0 here; the other cases use
        // a remote slot.
        const bool own = c.kind == GUN || c.kind == MECH || c.kind == IDLE_GUN;
        const int32_t slot = own ? 0 : 3;
        CGameObject& object = MakeObject();
        const vector3df now{20, 2, 0};
        MpPlayer& player = Join(slot, object, now);
        switch (c.kind) {
        case SKIPPED:
            player.rewindSkipped = true;
            break;
        case OVERRIDDEN:
            player.positionOverride = 1;
            break;
        case INACTIVE:
            object.SetActive(false);
            break;
        case DEAD: {
            CHealthComponent& health = MakeHealthy(HealthData(), &object);
            const TDamageInfo blow = Hit(1000.0f);
            health.TakeDamage(&blow, true, false);
            ASSERT_TRUE(object.IsDead());
            break;
        }
        case GUN:
        case MECH:
        case IDLE_GUN:
            // Both components are added in all three cases and only their enabled flags differ.
            // IDLE_GUN thereby shows that a gun or mech component that is merely present does not
            // stop the rewind.
            for (const int32_t type : {int32_t(COMPONENT_PLAYER_MACHINE_GUN), CPlayerMechComponent::kTypeId}) {
                auto* ride = new TestComponent(&object, type);
                ride->SetEnabled((c.kind == GUN && type == COMPONENT_PLAYER_MACHINE_GUN) ||
                                 (c.kind == MECH && type == CPlayerMechComponent::kTypeId));
                object.AddComponent(ride);
            }
            break;
        case REMOTE_WORD0:
        case REMOTE_WORD1:
        case REMOTE_CLEAR: {
            auto* remote = new RemotePlayerComponent(&object);
            // Just one of the two words is nonzero in each blocking case, which shows that either
            // is enough by itself.
            if (c.kind != REMOTE_CLEAR) {
                remote->SetStateWord(c.kind == REMOTE_WORD0 ? 0 : 1, 4);
            }
            object.AddComponent(remote);
            break;
        }
        default:
            break;
        }
        // The shooter's ping of 200 and the shot's latency of 300 take the match time back to 9500.
        CGameObject& shooter = MakeObject();
        // The shooter is known by its object in slot 5, which is how its ping is found. The slot
        // gets no history, and the expected count of 1 covers the target alone.
        session->GetPlayer(5).playerIndex = 5;
        session->GetPlayer(5).gameObject = &shooter;
        session->GetPlayer(5).pingMs = 200;
        {
            // The constructor moves the target and the end of this block puts it back, so the
            // position is checked once inside the block and once after it.
            const CServerShotRewind rewind(&shooter, 300);
            EXPECT_EQ(rewind.GetRewoundCount(), c.rewound ? 1 : 0) << c.what;
            ExpectNear(object.GetPosition(), c.rewound ? vector3df{5, 2, 0} : now, c.what);
        }
        ExpectNear(object.GetPosition(), now, c.what);
    }
}

TEST_F(ServerShotRewindTest, TheTimeTakesTheShootersPingOnlyForAParticipantAndAClientRewindsNothing) {
    StartSession(true);
    CGameObject& target = MakeObject();
    Join(3, target, {20, 0, 0});
    CGameObject& stranger = MakeObject();
    // This slot has a ping but no object, so the stranger does not match it. Had the 200 ms been
    // taken off as well, the time would be 9500 and x would be 5 instead of 7.
    session->GetPlayer(5).playerIndex = 5;
    session->GetPlayer(5).pingMs = 200;
    {
        // No participant's object: no ping, 10000 - 300.
        const CServerShotRewind rewind(&stranger, 300);
        ExpectNear(target.GetPosition(), {7, 0, 0}, "a shooter that is no participant");
    }
    {
        // Even at the present match time the place comes from the history: its record at 10000
        // says x = 10, although the object stands at 20.
        const CServerShotRewind rewind(nullptr, 0);
        ExpectNear(target.GetPosition(), {10, 0, 0}, "no shooter, no latency");
    }
    StartSession(false);
    // The new session has its own players, so the target has to join again.
    Join(3, target, {20, 0, 0});
    const CServerShotRewind rewind(nullptr, 300);
    EXPECT_EQ(rewind.GetRewoundCount(), 0);
    ExpectNear(target.GetPosition(), {20, 0, 0}, "a client");
}

TEST_F(ServerShotRewindTest, AHitscanShotHitsTheTargetWhereTheShooterSawItAndTheTargetGoesBackEvenDead) {
    // The bullet takes 10 health: 100 leaves 90, while 5 leaves 0 and a dead target that must
    // still be put back.
    for (const bool kills : {false, true}) {
        CComponentProjectile data = Bullet();
        data.InstantTravel = true;
        BuildLibrary(data, kills ? 5.0f : 100.0f, true);
        StartSession(true);
        CGameObject& dummy = TakeDummy({20, 0, 0});
        Join(3, dummy, {20, 0, 0});
        CGameObject& shooter = MakeObject();
        shooter.SetZone(&shooterZone);
        shooter.SetTeam(1);
        dummy.SetTeam(2);
        MpPlayer& shooterPlayer = session->GetPlayer(5);
        shooterPlayer.playerIndex = 5;
        shooterPlayer.gameObject = &shooter;
        shooterPlayer.pingMs = 200;

        // Fired 300 ms ago on the match clock across x = 5, where the dummy stood at 9500.
        CProjectileComponent& shot = TakeShot();
        shot.Fire({5, -10, 1}, {5, 10, 1}, 2, &shooter, 7, 10000.0f, kMatchTime - 300, 1.0f, 0, 0, 0);
        // The latency is the match time less the time of firing, 10000 - 9700. With the ping of
        // 200 the rewind reaches 9500.
        ASSERT_EQ(shot.GetLatency(), 300);
        Fly(shot);
        EXPECT_EQ(dummy.GetHealth(), kills ? 0.0f : 90.0f) << kills;
        EXPECT_EQ(dummy.IsDead(), kills);
        // Back where it stands, and so are its hit bodies: a shot across x = 5 now misses it.
        ExpectNear(dummy.GetPosition(), {20, 0, 0}, kills ? "killed" : "hit");
        const auto& bodies = static_cast<CTargetableComponent*>(dummy.GetComponent(COMPONENT_TARGETABLE))->GetBodies();
        ASSERT_FALSE(bodies.empty());
        // Shots meet the bodies and not the object's position, so the bodies' return is checked
        // separately.
        EXPECT_NEAR(bodies[0]->GetWorldTransform().getTranslation().X, 20.0f, 1e-4f);
        if (!kills) {
            // Without a session nothing is rewound, so the same line of fire passes 15 units away
            // from the dummy and its health stays at 90.
            session.reset();
            CProjectileComponent& later = TakeShot();
            later.Fire({5, -10, 1}, {5, 10, 1}, 2, &shooter, 7, 10000.0f, -1, 1.0f, 0, 0, 0);
            Fly(later);
            EXPECT_EQ(dummy.GetHealth(), 90.0f);
        }
        // The participant points at the dummy, so the session ends before the dummy goes back to
        // its pool.
        session.reset();
        dummy.ReturnToPool();
    }
}

TEST_F(ServerShotRewindTest, ARewoundRagdollStepsOneMillisecond) {
    BuildLibrary(Bullet());
    StartSession(true);
    CGameObject& dummy = TakeDummy({20, 0, 0});
    // A test component under the ragdoll's type id takes the place of a real ragdoll and records
    // the milliseconds it is updated with.
    auto* ragdoll = new TestComponent(&dummy, CTargetableComponent::kRagdollTypeId);
    dummy.AddComponent(ragdoll);
    Join(3, dummy, {20, 0, 0});
    {
        const CServerShotRewind rewind(nullptr, 500);
        EXPECT_EQ(ragdoll->updatedMs, 1);
    }
    EXPECT_EQ(ragdoll->updatedMs, 1) << "putting back does not step it again";
    dummy.ReturnToPool();
}

} // namespace
