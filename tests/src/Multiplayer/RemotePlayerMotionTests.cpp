// Another player's avatar as this device shows it: how it follows the positions rendered for the player (idle
// threshold, elevators, seats, the host's bleed-out), how its legs, upper body and spine take what the network
// says, and the looks that ride on it.
#include "AI/CMachineGunAIComponent.h"
#include "GameThread/GameTime.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/RegisterMultiplayerComponents.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CZone.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentPlayerBaseComponent.h"
#include "Objects/Records/CComponentRemotePlayer.h"
#include "Player/CHealthComponent.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/RegisterPlayerComponents.h"

#include "tests/src/Objects/ComponentWorldFixture.h"
#include "tests/src/Objects/LooksTestScene.h"
#include "platform/app/RunLoopClock.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using platform::app::RunLoopClock;
using vantor::core::vector3df;

namespace tests {
namespace {

// A session on this device, hosting it or joined to one.
class AvatarSession : public GameMpManager {
public:
    // This device is player 0.
    explicit AvatarSession(bool hosting) {
        // The flag passed to the transport is what makes this device the host or a joined client.
        m_transport = std::make_unique<Comms>(hosting);
        m_myPlayerId = 0;
    }
};

// The turn of a rotation about the x axis, in degrees.
float TurnAboutX(const vantor::core::quaternion& q) {
    // A quaternion holds half the angle, sin in X and cos in W, hence the doubling; 0.017453292 is
    // one degree in radians. The result is meaningful only for a rotation with no y or z part.
    return 2.0f * std::atan2(q.X, q.W) / 0.017453292f;
}

// The fixture keeps one session and one avatar of another player in it, on a clock that moves only
// when a test steps it. Time limits can therefore be checked to the millisecond. Tests move the
// avatar by handing it a target through Frame or by letting Update take the position from the
// session.
class RemotePlayerMotionTest : public ComponentWorldTest {
protected:
    static constexpr int32_t kSlot = 1;

    // The game time is reset after the switch to the virtual clock, so it starts from the new
    // clock and not from a reading of the system's.
    void SetUp() override {
        ComponentWorldTest::SetUp();
        RegisterPlayerComponents();
        RegisterMultiplayerComponents();
        RunLoopClock::useVirtualTime(100.0);
        ResetTimeMs();
    }
    // The session goes first because its player entry points at an object of the world that the
    // base class tears down. The real clock is back before that, and the game time is reset to it.
    void TearDown() override {
        session.reset();
        RunLoopClock::useSystemTime();
        ResetTimeMs();
        ComponentWorldTest::TearDown();
    }
    // The avatar of player slot 1, with no weapons, in a session this device hosts or joined.
    RemotePlayerComponent& MakeAvatar(bool hosting = true) {
        // The old session is destroyed before the next one is built; assigning straight away would
        // have both alive for a moment.
        session.reset();
        session = std::make_unique<AvatarSession>(hosting);
        CGameObject& object = MakeObject(1002);
        // The component receives a pointer to its data, so the record goes through Keep instead of
        // being a temporary that dies at the end of the statement.
        auto* remote =
            AddComponent<RemotePlayerComponent>(object, RemotePlayerComponent::kTypeId, &Keep(CComponentRemotePlayer{}));
        remote->SetPlayerId(kSlot);
        // The link runs both ways: the component knows its slot, and the slot knows the object.
        // Session code that starts from a player id, as the grenade message does, reaches the
        // avatar through this pointer.
        player().gameObject = &object;
        return *remote;
    }
    MpPlayer& player() { return session->GetPlayer(kSlot); }
    // The clock advances in seconds, the tests count in milliseconds.
    static void Step(int ms) { RunLoopClock::advance(ms * 0.001); }
    // One frame of 16 ms towards the target.
    static void Frame(RemotePlayerComponent& avatar, const vector3df& target) {
        // The clock moves by the same 16 ms that the avatar is told about, so clock and frame time
        // agree.
        Step(16);
        avatar.UpdateRemotePlayerPosition(16, target);
    }

    std::unique_ptr<AvatarSession> session;
};

TEST_F(RemotePlayerMotionTest, TheAvatarCountsAsMovingUntilItsHistorySettlesThenTinyStepsStayIdle) {
    RemotePlayerComponent& avatar = MakeAvatar();
    // At x = 0 a step of 0.008 is exactly 0.008 long.
    const vector3df start(0.0f, 2.0f, 0.0f);
    avatar.GetOwner()->SetPosition(start);
    // The target never changes in this loop, and still the avatar counts as moving: stillness is
    // believed only once the history holds kSettledHistory positions, which the frame after the
    // loop brings about.
    for (int frame = 1; frame < RemotePlayerComponent::kSettledHistory; ++frame) {
        Frame(avatar, start);
        EXPECT_TRUE(avatar.IsMoving()) << "frame " << frame << ": the history holds " << frame;
    }
    Frame(avatar, start);
    EXPECT_FALSE(avatar.IsMoving());
    Frame(avatar, start + vector3df(0.008f, 0.0f, 0.0f));
    EXPECT_FALSE(avatar.IsMoving()) << "0.008 is still standing";
    EXPECT_EQ(avatar.GetOwner()->GetPosition(), start) << "a standing avatar stays where it is";
    // This target lies 0.02 from where the avatar stands, and 0.012 from the target of the frame
    // before. The avatar goes all the way to it, so a small step held back earlier leaves no
    // lasting offset.
    const vector3df next = start + vector3df(0.02f, 0.0f, 0.0f);
    Frame(avatar, next);
    EXPECT_TRUE(avatar.IsMoving());
    EXPECT_EQ(avatar.GetOwner()->GetPosition(), next);
}

TEST_F(RemotePlayerMotionTest, OnAnElevatorTheHeightComesFromItsDisplacements) {
    RemotePlayerComponent& avatar = MakeAvatar();
    avatar.GetOwner()->SetPosition({0.0f, 0.0f, 1.0f});
    // From here on the avatar listens to elevator 77. The two events that follow each miss by one
    // value, the first by the elevator's id and the second by the event's number.
    avatar.SetElevator(true, 77);
    // Other elevators and other events change nothing.
    avatar.OnElevatorEvent(RemotePlayerComponent::kElevatorMovedEvent, 78, {0.0f, 0.0f, 0.5f});
    avatar.OnElevatorEvent(63, 77, {0.0f, 0.0f, 0.5f});
    EXPECT_EQ(avatar.GetOwner()->GetPosition(), vector3df(0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(avatar.IsElevatorMoving());

    // The event carries a displacement, not a height: 1.0 + 0.5 = 1.5.
    avatar.OnElevatorEvent(RemotePlayerComponent::kElevatorMovedEvent, 77, {0.0f, 0.0f, 0.5f});
    EXPECT_TRUE(avatar.IsElevatorMoving());
    EXPECT_FLOAT_EQ(avatar.GetOwner()->GetPosition().Z, 1.5f);
    // The network's height is not taken while the elevator moves; a still history does not count as moving.
    for (int frame = 0; frame < 3; ++frame) {
        // The targets say height 0, but while the elevator moves the height is its own affair, so
        // the avatar must not be pulled down through the platform.
        Frame(avatar, {0.0f, 0.0f, 0.0f});
    }
    EXPECT_FLOAT_EQ(avatar.GetOwner()->GetPosition().Z, 1.5f);
    EXPECT_FALSE(avatar.IsMoving());

    // A displacement too small to count as moving is still added, which is why the last height is
    // 1.5 + 0.002 = 1.502.
    avatar.OnElevatorEvent(RemotePlayerComponent::kElevatorMovedEvent, 77, {0.0f, 0.0f, 0.002f});
    EXPECT_FALSE(avatar.IsElevatorMoving()) << "0.002 counts as standing";
    avatar.SetElevator(false, 77);
    avatar.OnElevatorEvent(RemotePlayerComponent::kElevatorMovedEvent, 77, {0.0f, 0.0f, 0.5f});
    EXPECT_FLOAT_EQ(avatar.GetOwner()->GetPosition().Z, 1.502f) << "detached: the elevator no longer carries it";
}

TEST_F(RemotePlayerMotionTest, AGunnerFollowsTheVehicleAndADriverStaysWhereTheVehiclePutIt) {
    RemotePlayerComponent& avatar = MakeAvatar();
    CGameObject& vehicle = MakeObject(60);
    vehicle.SetPosition({5.0f, 6.0f, 0.5f});
    // This received position is far from both the vehicle and the avatar, so following the network
    // by mistake would show at once.
    player().receivedPositions.AddReceived({20.0f, 20.0f, 0.0f, 0});

    // The flag marks the gunner. The avatar is hidden while seated, and its update copies the
    // vehicle's position and records it as the one rendered.
    avatar.EnterVehicle(&vehicle, true);
    EXPECT_FALSE(avatar.GetOwner()->IsVisible());
    avatar.Update(16);
    EXPECT_EQ(avatar.GetOwner()->GetPosition(), vehicle.GetPosition());
    EXPECT_EQ(player().renderedPositions.GetCount(), 1);
    avatar.LeaveVehicle();
    EXPECT_TRUE(avatar.GetOwner()->IsVisible());

    avatar.GetOwner()->SetPosition({1.0f, 1.0f, 0.0f});
    // For the driver the update writes no position: the avatar stays at (1, 1, 0), neither at the
    // vehicle's (5, 6, 0.5) nor at the received (20, 20, 0).
    avatar.EnterVehicle(&vehicle, false);
    avatar.Update(16);
    EXPECT_EQ(avatar.GetOwner()->GetPosition(), vector3df(1.0f, 1.0f, 0.0f));
}

TEST_F(RemotePlayerMotionTest, ARespawnSnapsTheAvatarToItsSpawnPointAndForgetsWhereItWasShown) {
    auto* zone = new CZone;
    zone->SetId(3);
    level.GetZoneManager()->AddZone(zone);
    auto* point = new CSpawnPointObject;
    point->SetId(31);
    point->SetPosition({40.0f, -10.0f, 2.0f});
    // The spawn point is reached by its id through the zones, so the zone has to be known to the
    // level's zone manager and the point to the zone before the respawn.
    zone->AddSpawnPoint(point);
    RemotePlayerComponent& avatar = MakeAvatar();
    avatar.GetOwner()->SetPosition({1.0f, 1.0f, 0.0f});
    // Six frames of walking give the avatar a past at another place, which the respawn has to
    // drop.
    for (int frame = 0; frame < 6; ++frame) {
        Frame(avatar, {1.0f + 0.1f * static_cast<float>(frame), 1.0f, 0.0f});
    }
    // A position received before the respawn would draw the avatar back to the place where the
    // player fell, so the respawn has to empty this buffer together with the rendered one.
    player().receivedPositions.AddReceived({1.5f, 1.0f, 0.0f, session->GetMatchTime()});
    player().downed = true;

    // The id has to be set first, because ResetForRespawn takes no argument and goes to the point
    // chosen here.
    avatar.SetSpawnPointId(31);
    avatar.ResetForRespawn();
    EXPECT_EQ(avatar.GetOwner()->GetPosition(), point->GetPosition());
    EXPECT_FALSE(player().downed);
    EXPECT_EQ(player().renderedPositions.GetCount(), 0);
    EXPECT_EQ(player().receivedPositions.GetCount(), 0);
    // Nothing pulls it back towards where it was: the next frame keeps it at the spawn point.
    Step(16);
    avatar.Update(16);
    EXPECT_EQ(avatar.GetOwner()->GetPosition(), point->GetPosition());
}

TEST_F(RemotePlayerMotionTest, OnlyTheHostKillsADownPlayerAndOnlyAfter10001Ms) {
    // Each pass gets a new session and a new avatar, so nothing of the host's pass, such as the
    // dead flag, reaches the client's.
    for (const bool hosting : {true, false}) {
        SCOPED_TRACE(hosting ? "host" : "client");
        RemotePlayerComponent& avatar = MakeAvatar(hosting);
        avatar.KnockDown();
        ASSERT_TRUE(player().downed);
        // The time spent down is measured on the clock, not summed from the updates, which add up
        // to a mere 32 ms here. Exactly kBleedOutMs is still survived; one millisecond more is
        // not.
        Step(RemotePlayerComponent::kBleedOutMs);
        avatar.Update(16);
        EXPECT_FALSE(player().dead) << "10,000 ms down";
        Step(1);
        avatar.Update(16);
        EXPECT_EQ(player().dead, hosting) << "10,001 ms down";
    }
    // Revived in time, the player stays alive.
    RemotePlayerComponent& revived = MakeAvatar(true);
    revived.KnockDown();
    Step(5000);
    revived.Revive(0);
    EXPECT_FALSE(player().downed);
    // By now 15,000 ms have passed since the fall, well over the limit, so the player lives
    // because Revive cleared the downed state and not because time was left.
    Step(RemotePlayerComponent::kBleedOutMs);
    revived.Update(16);
    EXPECT_FALSE(player().dead);
}

TEST_F(RemotePlayerMotionTest, ThePitchFoldsAndTheSpineTurnsTheArmsByTheWholeAim) {
    // Folding shifts an angle by a full turn into the range around 0: 200 - 360 = -160 and -200 +
    // 360 = 160, while 90 is already inside and stays.
    EXPECT_FLOAT_EQ(RemotePlayerComponent::FoldPitch(200.0f), -160.0f);
    EXPECT_FLOAT_EQ(RemotePlayerComponent::FoldPitch(-200.0f), 160.0f);
    EXPECT_FLOAT_EQ(RemotePlayerComponent::FoldPitch(90.0f), 90.0f);

    RemotePlayerComponent& avatar = MakeAvatar();
    // The biped's chain, every bone at rest.
    const char* names[] = {"Bip01", "Bip01_Spine", "Bip01_Spine1", "Bip01_Neck", "Bip01_L_Clavicle"};
    vantor::Ptr<vantor::scene::ISceneNode> bones[6];
    vantor::scene::ISceneNode* parent = avatar.GetOwner()->GetSceneNode().get();
    // Each bone becomes the child of the one before it, so a turn of the spine is carried on to
    // the neck and the left clavicle.
    for (int i = 0; i < 5; ++i) {
        bones[i] = vantor::Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(0));
        bones[i]->setName(names[i]);
        parent->addChild(bones[i]);
        parent = bones[i].get();
    }
    bones[5] = vantor::Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(0));
    bones[5]->setName("Bip01_R_Clavicle");
    // The right clavicle hangs from the neck beside the left one, not below it, so both arms
    // inherit the same turn and need the same rest.
    bones[3]->addChild(bones[5]);

    // 200 is folded to -160 before it is shared out, so the spine's 40 % is -64 and not 80.
    avatar.SetAimPitch(200.0f);
    avatar.Update(16);
    EXPECT_NEAR(TurnAboutX(bones[1]->getRotation()), -64.0f, 1e-3f) << "the spine: 40 %";
    vantor::core::quaternion arms = bones[0]->getRotation();
    // Multiplying the local rotations down the chain gives the arm's turn as seen from the avatar.
    // The spine took -64 of it, so the bones after it have to add the other -96 for the arms to
    // reach -160.
    for (int i = 1; i < 5; ++i) {
        arms = arms * bones[i]->getRotation();
    }
    EXPECT_NEAR(TurnAboutX(arms), -160.0f, 1e-3f) << "the arms: the whole pitch";
    EXPECT_NEAR(TurnAboutX(bones[5]->getRotation()), TurnAboutX(bones[4]->getRotation()), 1e-4f);
}

TEST_F(RemotePlayerMotionTest, AMountedGunsPostureAndTheLegsSpeedFollowTheirRanges) {
    EXPECT_FLOAT_EQ(RemotePlayerComponent::GunPostureFraction(45.0f), 1.0f) << "the last frame";
    EXPECT_FLOAT_EQ(RemotePlayerComponent::GunPostureFraction(15.0f), 0.5f) << "the middle";
    // A straight line through the two values above would reach 0 at -15; the fraction is 0.5
    // there, the same as for +15, so the negative side does not continue that line.
    EXPECT_FLOAT_EQ(RemotePlayerComponent::GunPostureFraction(-15.0f), 0.5f);
    EXPECT_FLOAT_EQ(RemotePlayerComponent::LegSpeed(0.0f), 0.4f);
    // The leg speed is 0.4 plus 0.95 times an eighth of the speed: 4 gives 0.475 + 0.4 = 0.875. At
    // 17 the formula would give about 2.42, but the result is held at 0.95 + 0.4 = 1.35, the value
    // that a speed of 8 reaches.
    EXPECT_FLOAT_EQ(RemotePlayerComponent::LegSpeed(4.0f), 4.0f * 0.95f * 0.125f + 0.4f);
    EXPECT_FLOAT_EQ(RemotePlayerComponent::LegSpeed(17.0f), 1.35f);
}

// The avatar takes a gun whose seat lies 2 units along +y from its pivot: it sits at the seat facing as the gun
// does; the gun's pitch follows the player's aim, and when the gun turns the seat swings round the pivot.
TEST_F(RemotePlayerMotionTest, OnAMountedGunTheAvatarSitsAtTheSeatAndSwingsRoundThePivot) {
    // The heading is the negated angle of the direction (x, y), counted from +x: a direction along
    // +y gives -90 and one along -y gives 90.
    EXPECT_FLOAT_EQ(RemotePlayerComponent::GunSeatHeading(1.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(RemotePlayerComponent::GunSeatHeading(-1.0f, 0.0f), 180.0f);
    EXPECT_FLOAT_EQ(RemotePlayerComponent::GunSeatHeading(0.0f, 1.0f), -90.0f);
    EXPECT_FLOAT_EQ(RemotePlayerComponent::GunSeatHeading(0.0f, -1.0f), 90.0f);

    auto* zone = new CZone;
    zone->SetId(3);
    level.GetZoneManager()->AddZone(zone);
    CGameObject& gunObject = MakeObject(60);
    gunObject.SetId(77);
    gunObject.SetRotation(0.0f, 0.0f, 30.0f);
    auto* gun = new CMachineGunAIComponent(&gunObject);
    gunObject.AddComponent(gun);
    const vantor::Ptr<vantor::scene::ISceneNode> pivot(new vantor::scene::CEmptySceneNode(0));
    pivot->setPosition({10.0f, 0.0f, 1.0f});
    // The nodes have no parent and no scene pass runs in this test, so their absolute positions
    // are brought up to date by hand before the gun and the avatar use them.
    pivot->updateAbsolutePosition();
    const vantor::Ptr<vantor::scene::ISceneNode> seat(new vantor::scene::CEmptySceneNode(0));
    seat->setPosition({10.0f, 2.0f, 0.5f});
    seat->updateAbsolutePosition();
    gun->SetPivotNode(pivot);
    gun->SetSeatNode(seat);
    zone->AddObject(&gunObject);
    // The added gun is pending until this call; it has to be in the zone before UseMountedGun
    // looks for it by its id 77.
    zone->ApplyPendingObjects();

    RemotePlayerComponent& avatar = MakeAvatar();
    CGameObject& object = *avatar.GetOwner();
    // Taking the gun seats the avatar at once, before any update, and makes it the gun's user.
    avatar.UseMountedGun(77);
    EXPECT_EQ(gun->GetUser(), &object);
    EXPECT_EQ(object.GetPosition(), vector3df(10.0f, 2.0f, 0.5f));
    EXPECT_EQ(object.GetRotation(), vector3df(0.0f, 0.0f, 30.0f));

    avatar.SetAimPitch(20.0f);
    // A quarter turn swings the seat's offset from the pivot from (0, 2) to (-2, 0), so the seat
    // comes to (10 - 2, 0) = (8, 0). The heading becomes 30 + 90 = 120, and the height of 0.5 is
    // not touched by the turn.
    gun->AddYaw(90.0f);
    Step(16);
    avatar.Update(16);
    EXPECT_FLOAT_EQ(gun->GetPitch(), 20.0f);
    EXPECT_FLOAT_EQ(object.GetRotation().Z, 120.0f);
    EXPECT_NEAR(object.GetPosition().X, 8.0f, 1e-4f);
    EXPECT_NEAR(object.GetPosition().Y, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(object.GetPosition().Z, 0.5f);

    avatar.LeaveMountedGun();
    EXPECT_EQ(gun->GetUser(), nullptr);
    EXPECT_EQ(avatar.GetMountedGunId(), 0);
    // The gun object was made by the fixture, not by the zone, so the zone lets go of it before
    // the world is torn down.
    zone->ForgetObject(&gunObject);
}

TEST_F(RemotePlayerMotionTest, SpeedsFrom10To17UnitsASecondRun) {
    struct Case {
        float step; // units in 100 ms
        bool running;
    };
    const Case cases[] = {{0.99f, false}, {1.0f, true}, {1.7f, true}, {1.71f, false}};
    RemotePlayerComponent& avatar = MakeAvatar();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.step);
        // Without this the positions of the case before would stay in the history, and their times
        // are the same 1000 and 1100.
        player().renderedPositions.Clear();
        player().renderedPositions.Record({0.0f, 0.0f, 0.0f}, 1000);
        player().renderedPositions.Record({test.step, 0.0f, 0.0f}, 1100);
        avatar.UpdateGroundMovement({test.step, 0.0f, 0.0f});
        EXPECT_EQ(avatar.IsRunning(), test.running);
    }
}

TEST_F(RemotePlayerMotionTest, ActionsCrossFadeBetweenTheTwoIdleActionLayers) {
    RemotePlayerComponent& avatar = MakeAvatar();
    // Initialisation plays the posture on both layers and leaves the first one current.
    EXPECT_EQ(avatar.GetIdleActionLayer(), 1);
    // Each new action goes to the layer that is not current, so the old one can fade out on its
    // own layer: 1, 2, 1, 2. An unknown action must not switch layers, or the current pose would
    // fade to nothing new.
    avatar.PlayAction(1);
    EXPECT_EQ(avatar.GetIdleActionLayer(), 2);
    avatar.PlayAction(7);
    EXPECT_EQ(avatar.GetIdleActionLayer(), 1);
    avatar.PlayAction(2);
    EXPECT_EQ(avatar.GetIdleActionLayer(), 2);
    avatar.PlayAction(99);
    EXPECT_EQ(avatar.GetIdleActionLayer(), 2) << "an unknown action plays nothing";
}

// A received grenade throw (26) of the hand grenade weapon shows the throw on the thrower's avatar; another
// weapon's does not.
TEST_F(RemotePlayerMotionTest, AReceivedHandGrenadeThrowShowsOnTheThrowersAvatar) {
    struct Case {
        const char* name;
        int32_t weapon;
        uint8_t thrower;
        bool thrown;
    };
    for (const Case& c : {Case{"hand grenade", 23096, kSlot, true}, Case{"another weapon", 23057, kSlot, false}}) {
        RemotePlayerComponent& avatar = MakeAvatar();
        session->AddWeaponType(c.weapon);
        std::vector<uint8_t> message;
        session->MP_WriteGrenadeThrow(message, {}, {1.0f, 0.0f, 0.0f}, {}, -1, c.weapon, 0.0f, 0, c.thrower);
        // The two passes check the same value in this byte although the weapons differ, because
        // each has a new session in which its weapon is the first type added.
        ASSERT_EQ(message[25], 0) << c.name;
        // A played action switches the idle action layer, so a change of layer tells that the
        // throw was shown. The handler accepts the message in both cases; only the display depends
        // on the weapon.
        const int32_t before = avatar.GetIdleActionLayer();
        EXPECT_TRUE(session->HandleGrenadeThrowMessage(message.data(), message.size())) << c.name;
        EXPECT_EQ(avatar.GetIdleActionLayer() != before, c.thrown) << c.name;
    }
}

TEST_F(RemotePlayerMotionTest, ALockedLightningShotKeepsTheBeamsEnd) {
    RemotePlayerComponent& avatar = MakeAvatar();
    avatar.ShowBeam({1.0f, 2.0f, 3.0f}, false);
    EXPECT_EQ(avatar.GetBeamFrames(), RemotePlayerComponent::kBeamFrames);
    // The second argument marks the locked shot: its end point is ignored and the stored one
    // stays. The unlocked shot after it replaces the end again.
    avatar.ShowBeam({9.0f, 9.0f, 9.0f}, true);
    EXPECT_EQ(avatar.GetBeamEnd(), vector3df(1.0f, 2.0f, 3.0f));
    avatar.ShowBeam({4.0f, 5.0f, 6.0f}, false);
    EXPECT_EQ(avatar.GetBeamEnd(), vector3df(4.0f, 5.0f, 6.0f));
    // Visible for four frames, then idle; a down player's beam goes at once.
    for (int frame = 0; frame < 5; ++frame) {
        // The fifth update is the one that takes the counter from its last visible frame to -1,
        // the idle value.
        avatar.Update(16);
    }
    EXPECT_EQ(avatar.GetBeamFrames(), -1);
    // The beam is fresh here, with its frames still to run, so a single update reaching -1 shows
    // that being down cut it short.
    avatar.ShowBeam({4.0f, 5.0f, 6.0f}, false);
    avatar.KnockDown();
    avatar.Update(16);
    EXPECT_EQ(avatar.GetBeamFrames(), -1);
}

TEST_F(RemotePlayerMotionTest, TheBioArmourFactorStaysWithinItsRangeWhileTheArmourIsOn) {
    // The three values fit 0.5 minus a tenth of the argument, held between 0 and 1: for 30 this is
    // 0.5 - 3 = -2.5, raised to 0, and for -970 it is 0.5 + 97 = 97.5, lowered to 1.
    EXPECT_FLOAT_EQ(RemotePlayerComponent::BioArmorFactor(30), 0.0f) << "-2.5 unclamped";
    EXPECT_FLOAT_EQ(RemotePlayerComponent::BioArmorFactor(0), 0.5f);
    EXPECT_FLOAT_EQ(RemotePlayerComponent::BioArmorFactor(-970), 1.0f) << "97.5 unclamped";
    RemotePlayerComponent& avatar = MakeAvatar();
    avatar.GetOwner()->SetActive(true);
    avatar.GetOwner()->SetNodeVisible(true);
    avatar.SetBioArmor(true);
    ASSERT_TRUE(avatar.IsBioArmorOn());
    // 625 updates of 16 ms make up the 10,000. The virtual clock stands still meanwhile, so the
    // factor has to advance by the time handed to Update, and it must end on 1 without running
    // past it.
    for (int elapsed = 0; elapsed < 10000; elapsed += 16) {
        avatar.Update(16);
    }
    EXPECT_FLOAT_EQ(avatar.GetBioArmorFactor(), 1.0f);
    avatar.SetBioArmor(false);
    EXPECT_FALSE(avatar.IsBioArmorOn());
}

TEST_F(RemotePlayerMotionTest, AClientRegeneratesTheAvatarsHealthAfterTheDelayUntilTheHostCorrectsIt) {
    // The local player regenerates 20 a second; the avatar waits 500 ms after a hit.
    CComponentPlayerBaseComponent base;
    base.regenRate = 20.0f;
    CGameObject& local = MakeObject(15);
    AddComponent<PlayerBaseComponent>(local, PlayerBaseComponent::kTypeId, &Keep(base));
    session.reset();
    session = std::make_unique<AvatarSession>(false);
    // The rate comes from the local player's component, so the session's own slot has to point at
    // that object before the avatar regenerates anything.
    session->GetPlayer(session->GetMyPlayerId()).gameObject = &local;
    CComponentRemotePlayer data;
    // This value is the delay after a hit in milliseconds; it comes back as the countdown of 500
    // below.
    data.Values[1] = 500.0f;
    CGameObject& object = MakeObject(1002);
    CComponentHealth health;
    health.maxHealth = 100.0f;
    // The avatar is put together by hand here instead of by MakeAvatar because it needs a health
    // component and its own delay. Health is initialised before the avatar's component is added.
    AddComponent<CHealthComponent>(object, COMPONENT_HEALTH, &Keep(health))->Init();
    auto* avatar = AddComponent<RemotePlayerComponent>(object, RemotePlayerComponent::kTypeId, &Keep(data));
    avatar->SetPlayerId(kSlot);
    player().gameObject = &object;
    avatar->Init();
    object.SetHealth(50.0f);
    avatar->OnDamaged();
    EXPECT_EQ(avatar->GetRegenCountdown(), 500);

    // The step uses up the countdown exactly, and none of it counts as healing. The next 100 ms
    // heal 20 * 0.1 = 2.
    avatar->UpdateHealthRegen(500);
    EXPECT_FLOAT_EQ(object.GetHealth(), 50.0f) << "the delay is not over yet";
    avatar->UpdateHealthRegen(100);
    EXPECT_FLOAT_EQ(object.GetHealth(), 52.0f);
    // The host's word on the player's health wins; regeneration goes on from there, and stops at the maximum.
    object.SetHealth(30.0f);
    // The delay is not started again by the host's correction: a whole second heals 20, from 30 to
    // 50.
    avatar->UpdateHealthRegen(1000);
    EXPECT_FLOAT_EQ(object.GetHealth(), 50.0f);
    player().regenBlocker = 1;
    avatar->UpdateHealthRegen(1000);
    EXPECT_FLOAT_EQ(object.GetHealth(), 50.0f) << "held back by the host";
    player().regenBlocker = 0;
    // Five seconds would add 100 to the 50, so the health is cut off at the maximum. Reaching it
    // resets the countdown, and the next loss has to wait out the delay again.
    avatar->UpdateHealthRegen(5000);
    EXPECT_FLOAT_EQ(object.GetHealth(), 100.0f);
    EXPECT_EQ(avatar->GetRegenCountdown(), 500) << "full again: the delay starts over";
}

// The avatar's body material: the colour mask and the bio-armour factor, the normal and the bio-armour technique.
vantor::Ptr<vantor::video::CMaterial> AvatarMaterial() {
    using namespace vantor::video;
    const auto technique = [](const char* name) {
        return CMaterialRenderer::STechnique(vantor::core::SSharedString(name), 0, nullptr);
    };
    // The order matters to the test below: the colour is parameter 0 and the factor parameter 1,
    // and technique 0 is the normal look, 1 the bio-armour.
    const vantor::Ptr<CMaterialRenderer> renderer(new CMaterialRenderer(
        "avatar",
        {SShaderParameterDef("ColorMaskColor", ESPS_NONE, ESPVT_COLOR, 1, 0xFFFFFFFF),
         SShaderParameterDef("fBioArmorUpdateFactor", ESPS_NONE, ESPVT_FLOAT, 1, 0xFFFFFFFF)},
        {technique("NormalMapSpec"), technique("NormalMapSpecBioArmor")}));
    return CMaterial::allocate(renderer, "body");
}

TEST_F(RemotePlayerMotionTest, AfterAFrameTheFigureStandsWhereThePlayerIsShownInItsTeamColour) {
    RemotePlayerComponent& avatar = MakeAvatar();
    CGameObject& object = *avatar.GetOwner();
    const vantor::Ptr<vantor::video::CMaterial> body = AvatarMaterial();
    // The mesh hangs under the avatar's own scene node, where the avatar's looks can reach its
    // material.
    vesk::test::addMeshNode(*object.GetSceneNode(), kNodeTypeSkinnedMesh, "body", vesk::test::makeMesh({body}));
    object.SetActive(true);
    object.SetNodeVisible(true);
    // Received 100 ms before and after now (after an earlier one: the session draws from three on): shown
    // halfway. The match has run a while (at its very start nothing is drawn).
    session->SetMatchClockBase(0);
    session->SetMatchClockBase(session->GetMatchTime() - 5000);
    // The virtual clock does not move during this test, so the match time stays at this value and
    // the drawn position can be compared exactly.
    const int32_t now = session->GetMatchTime();
    player().receivedPositions.AddReceived({0.0f, -2.0f, 0.0f, now - 300});
    player().receivedPositions.AddReceived({2.0f, 0.0f, 0.0f, now - 100});
    // The player is drawn at the present moment, midway between the last two samples: (2, 0) and
    // (4, 2) give (3, 1).
    player().receivedPositions.AddReceived({4.0f, 2.0f, 0.0f, now + 100});
    avatar.SetTeamColor({200, 100, 50, 255});
    avatar.Update(16);
    EXPECT_EQ(object.GetSceneNode()->getPosition(), vector3df(3.0f, 1.0f, 0.0f));
    vantor::video::SColor colour;
    ASSERT_TRUE(body->getParameterColor(0, 0, colour));
    EXPECT_EQ(colour, vantor::video::SColor(200, 100, 50, 255));

    // The technique changes as soon as the armour is switched on or off; the factor reaches the
    // material with the next update.
    avatar.SetBioArmor(true);
    EXPECT_EQ(body->getTechnique(), 1);
    avatar.Update(16);
    // -1 lies outside the factor's range of 0 to 1, so a read that wrote nothing could not pass
    // for a real value.
    float factor = -1.0f;
    ASSERT_TRUE(body->getParameterFloat(1, 0, factor));
    EXPECT_FLOAT_EQ(factor, avatar.GetBioArmorFactor());
    avatar.SetBioArmor(false);
    EXPECT_EQ(body->getTechnique(), 0);
}

} // namespace
} // namespace tests
