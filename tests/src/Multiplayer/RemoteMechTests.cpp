// A mech seen from another device: the states its movement and yaw pick, its respawn with a hidden time, the
// first request for it that the host handles, and its list entry only in its game mode.
#include "Multiplayer/CMPGameModeComponent.h"
#include "Multiplayer/CRemoteMechComponent.h"
#include "Multiplayer/RegisterMultiplayerComponents.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CEffectsComponent.h"
#include "Objects/Records/CComponentMPGameMode.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentRemoteMech.h"
#include "Player/CHealthComponent.h"
#include "Player/RegisterPlayerComponents.h"
#include "Player/TDamageInfo.h"

#include "tests/src/Multiplayer/ForwardingHost.h"
#include "tests/src/Multiplayer/VehicleMessageDecoder.h"
#include "tests/src/Objects/ComponentWorldFixture.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

// Sets up a world with a multiplayer host and builds mechs in it. The mech record is shared by the
// mechs of a test and handed over by address, so a test changes it before it calls Mech(). The
// host is created after the components are registered and released before the base class takes the
// world down.
class RemoteMechTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        RegisterMultiplayerComponents();
        host = std::make_unique<tests::ForwardingHost>();
        // value1 comes back as the respawn delay and value3 as the hidden time of a respawn with
        // effect, both in milliseconds.
        data.value1 = 5000;
        data.value2 = 0;
        data.value3 = 2000;
    }
    void TearDown() override {
        host.reset();
        ComponentWorldTest::TearDown();
    }
    // A mech at the origin facing +y, with a game-mode component of every mode unless told otherwise.
    CRemoteMechComponent* Mech(bool withModes = true) {
        CGameObject& object = MakeObject(70);
        object.SetActive(true);
        if (withModes) {
            // The component is given the record's address and outlives this block, so the record
            // goes into the fixture's keeping and is not a local.
            CComponentMPGameMode& modes = Keep(CComponentMPGameMode{});
            modes.modeMask = 0xFF;
            AddComponent(object, CMPGameModeComponent::kTypeId, &modes);
        }
        auto* mech = AddComponent<CRemoteMechComponent>(object, CRemoteMechComponent::kTypeId, &data);
        // Init comes last, when the object is active and already has the game-mode component that
        // decides whether the host lists the mech.
        mech->Init();
        return mech;
    }

    CComponentRemoteMech data;
    std::unique_ptr<tests::ForwardingHost> host;
};

// Moves a mech that faces +y by one step and checks the state picked from the angle between step
// and heading. At 88 degrees the step has a forward part of about 0.035 against 0.999 sideways and
// still counts as a strafe, so walking ahead does not take in everything with a forward part.
TEST_F(RemoteMechTest, MovementPicksWalkStrafeOrBackAndTinyStepsStand) {
    struct Case {
        const char* what;
        vector3df to;
        const char* state;
    };
    const Case cases[] = {
        {"ahead", {0.0f, 1.0f, 0.0f}, "MP_Walk"},
        {"backwards", {0.0f, -1.0f, 0.0f}, "MP_Walk_Back"},
        {"sideways to +x", {1.0f, 0.0f, 0.0f}, "MP_Strafe_Right"},
        {"sideways to -x", {-1.0f, 0.0f, 0.0f}, "MP_Strafe_Left"},
        {"88 degrees off the heading", {std::sin(88.0f * 0.0174533f), std::cos(88.0f * 0.0174533f), 0.0f},
         "MP_Strafe_Right"},
        {"a step of 0.002: still the state of its respawn", {0.002f, 0.0f, 0.0f}, "MP_GetDown"},
    };
    for (const Case& c : cases) {
        // A new mech per case starts at the origin in MP_GetDown, so the target position is also
        // the step, and no state is left over from the case before.
        CRemoteMechComponent* mech = Mech();
        mech->SetReceivedAngles(0.0f, 0.0f);
        mech->FollowRenderPosition(c.to);
        EXPECT_STREQ(mech->GetPlayingState(), c.state) << c.what;
        // MP_GetDown marks the one case whose step is too small to count as movement.
        EXPECT_EQ(mech->HasMoved(), std::string(c.state) != "MP_GetDown") << c.what;
        // The position is taken over even for the step of 0.002, which changes neither the state
        // nor the moved flag.
        EXPECT_EQ(mech->GetOwner()->GetPosition(), c.to) << c.what;
    }
}

// Sets a body yaw and a received yaw, lets the body follow once and checks both the new yaw and
// the state. A gap of 10 degrees to the left closes by a third, 3.33; for 100 degrees while
// walking a third would be 33.3, so the limit of 5 applies. Standing with a large gap, the mech
// plays a turn state and the body yaw stays as it was.
TEST_F(RemoteMechTest, TheBodyTurnsAtMostFiveDegreesAFrameOrPlaysATurn) {
    struct Case {
        const char* what;
        float body;
        float received;
        bool walking;
        float bodyAfter;
        const char* state;
    };
    const Case cases[] = {
        {"10 degrees to the left: no turn state", 0.0f, 10.0f, false, 10.0f / 3.0f, "MP_GetDown"},
        {"10 degrees to the right: no turn state", 10.0f, 0.0f, false, 5.0f, "MP_GetDown"},
        {"100 degrees to the left, standing", 0.0f, 100.0f, false, 0.0f, "MP_LeftTurn_90"},
        {"100 degrees to the right, standing", 100.0f, 0.0f, false, 100.0f, "MP_RightTurn_90"},
        {"100 degrees while walking", 0.0f, 100.0f, true, 5.0f, "MP_Walk"},
        {"across 360", 350.0f, 10.0f, false, 350.0f, "MP_LeftTurn_15"},
    };
    for (const Case& c : cases) {
        CRemoteMechComponent* mech = Mech();
        mech->GetOwner()->SetRotation(0.0f, 0.0f, c.body);
        // Without this the mech is still in its respawn state, which counts as standing, and the
        // gap of 100 degrees would start a turn state.
        if (c.walking) {
            mech->PlayState("MP_Walk", 300);
        }
        mech->SetReceivedAngles(0.0f, c.received);
        mech->FollowReceivedRotation();
        // Adding 360 before the remainder maps a slightly negative yaw onto its positive equal,
        // for example -10 onto 350, so the check does not depend on which of the two the object
        // stores. The across-360 case needs this: from 350 to 10 is 20 degrees to the left, not
        // 340 to the right.
        EXPECT_NEAR(std::fmod(mech->GetOwner()->GetRotation().Z + 360.0f, 360.0f), c.bodyAfter, 1e-3f) << c.what;
        EXPECT_STREQ(mech->GetPlayingState(), c.state) << c.what;
    }
}

TEST_F(RemoteMechTest, ARespawnWithEffectHidesTheMechForItsHiddenTime) {
    CRemoteMechComponent* mech = Mech();
    CGameObject& object = *mech->GetOwner();
    // The respawn below is asked to play its effect, so the object gets an effects component
    // first.
    object.AddComponent(new CEffectsComponent(&object));
    EXPECT_EQ(mech->GetRespawnDelay(), 5000);
    // Stops the test here if there is no scene node, since the visibility checks dereference it.
    ASSERT_TRUE(object.GetSceneNode());
    mech->Respawn(true);
    EXPECT_EQ(mech->GetHiddenTimer(), 2000);
    EXPECT_FALSE(object.GetSceneNode()->isVisible()) << "hidden while its respawn effect plays";
    EXPECT_STREQ(mech->GetPlayingState(), "MP_GetDown") << "unpiloted after a respawn";
    EXPECT_EQ(mech->GetControllingPlayer(), -1);
    // One millisecond short of the 2000: the timer reads 1 and the mech must still be hidden,
    // which pins the change to the update that reaches 0.
    mech->Update(1999);
    EXPECT_EQ(mech->GetHiddenTimer(), 1);
    EXPECT_FALSE(object.GetSceneNode()->isVisible());
    mech->Update(1);
    EXPECT_EQ(mech->GetHiddenTimer(), 0);
    EXPECT_TRUE(object.GetSceneNode()->isVisible()) << "visible again 2000 ms later";
}

TEST_F(RemoteMechTest, TheFirstRequestWinsAndOnlyModeMechsAreListed) {
    CRemoteMechComponent* mech = Mech();
    // This second mech exists just to be left out. The first is then the one listed mech and has
    // index 0, the index the requests below send.
    Mech(false);
    ASSERT_EQ(host->GetMechs().size(), 1u) << "a mech without a game-mode component is not listed";
    host->GetPlayer(1).gameObject = &MakeObject(61);
    host->GetPlayer(3).gameObject = &MakeObject(62);
    host->ResetOutgoingPacket();
    // A request holds its type, the player and the mech index. The first device speaks for player
    // 1 and the second for player 3, so both requests pass the sender check and their order alone
    // decides who gets the mech.
    host->Receive(host->link->devices[0], {GameMpManager::kMessageMechRequest, 1, 0});
    host->Receive(host->link->devices[1], {GameMpManager::kMessageMechRequest, 3, 0});
    EXPECT_EQ(mech->GetControllingPlayer(), 1);
    const std::vector<GameMpManager::SValueMessage> sent = tests::DecodeRideValues(host->GetBroadcastPacket());
    ASSERT_EQ(sent.size(), 1u) << "the second request is ignored";
    EXPECT_EQ(sent[0].type, GameMpManager::kMessageMechTaken);
    EXPECT_EQ(sent[0].playerIndex, 1);
    EXPECT_STREQ(mech->GetPlayingState(), "MP_GetUp");
    // Leaving sets the pilot back to -1. The next check needs that, as an index outside the list
    // must leave a free mech free.
    host->Receive(host->link->devices[0], {GameMpManager::kMessageLeftMech, 1, 0});
    EXPECT_EQ(mech->GetControllingPlayer(), -1);
    host->Receive(host->link->devices[0], {GameMpManager::kMessageMechRequest, 1, 9});
    EXPECT_EQ(mech->GetControllingPlayer(), -1) << "a mech index outside the list";
}

// Follows the jetpack and gun messages through the host in both directions: received ones change
// the player's flag and are relayed, and the host's own requests are read back from its broadcast
// packet.
TEST_F(RemoteMechTest, JetpacksAndGunsTravelAsBytes) {
    host->ResetPlayerPackets();
    host->Receive(host->link->devices[0], {GameMpManager::kMessageJetpackOn, 1});
    EXPECT_TRUE(host->GetPlayer(1).jetpack);
    EXPECT_EQ(host->Packet(3), (tests::Bytes{151, 1})) << "to the others";
    EXPECT_TRUE(host->Packet(1).empty()) << "not back to the player it names";
    host->Receive(host->link->devices[0], {GameMpManager::kMessageJetpackOff, 1});
    EXPECT_FALSE(host->GetPlayer(1).jetpack);
    // The jetpack of player 3 was never on in this test, so the flag staying false shows that the
    // message was not applied.
    host->Receive(host->link->devices[0], {GameMpManager::kMessageJetpackOn, 3});
    EXPECT_FALSE(host->GetPlayer(3).jetpack) << "a device speaking for another player";

    // A gun request for an object without a machine gun gets no answer.
    host->ResetOutgoingPacket();
    host->Receive(host->link->devices[0], {GameMpManager::kMessageMachineGunRequest, 1, 0, 0, 0, 42});
    EXPECT_TRUE(tests::DecodeRideValues(host->GetBroadcastPacket()).empty());
    CGameObject gun(80);
    gun.SetId(42);
    // Drops what came before, so the two messages are found at positions 0 and 1 in the order they
    // are sent. The second names player 0, the host's own.
    host->ResetOutgoingPacket();
    host->SendGunMountRequest(&gun);
    host->SendLeaveGun();
    const std::vector<GameMpManager::SValueMessage> sent = tests::DecodeRideValues(host->GetBroadcastPacket());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, GameMpManager::kMessageMachineGunRequest);
    EXPECT_EQ(sent[0].value, gun.GetId());
    EXPECT_EQ(sent[1].type, GameMpManager::kMessageLeftMachineGun);
    EXPECT_EQ(sent[1].playerIndex, 0);
}

TEST_F(RemoteMechTest, StateAndSnapshotTravelAsBytes) {
    // The box is 65535 units wide on each axis, the range of a 16-bit number, so one step is one
    // unit and a coordinate travels as itself plus 100. Position 1 becomes 101. With another box
    // the expected bytes below no longer hold.
    host->SetWorldBox(vantor::core::aabbox3df({-100.0f, -100.0f, -100.0f}, {65435.0f, 65435.0f, 65435.0f}));
    CRemoteMechComponent* mech = Mech();
    mech->GetOwner()->SetPosition({1.0f, 2.0f, 3.0f});
    mech->GetOwner()->SetRotation(0.0f, 0.0f, 90.0f);
    // Angles travel as one byte for a full circle of 256 steps, so a yaw of 90 degrees gives 90 /
    // 360 * 256 = 64.
    std::vector<uint8_t> snapshot;
    ASSERT_TRUE(mech->WriteSnapshot(*host, snapshot));
    // Index 0, position 101, 102, 103 in unit steps, pitch 0, yaw 90 as 64, no pilot, no zone.
    EXPECT_EQ(snapshot, (std::vector<uint8_t>{144, 0, 0, 101, 0, 102, 0, 103, 0, 64, 255, 255, 255, 255, 255}));
    // Read the other way: 110 - 100 puts the mech at x = 10, y and z are 0, and the yaw byte 128
    // is half a circle, 180 degrees.
    std::vector<uint8_t> state = {143, 0, 0, 110, 0, 100, 0, 100, 0, 128};
    mech->ReadState(*host, 40, state.data());
    EXPECT_NEAR(mech->GetReceivedAngles().Z, 180.0f, 1e-4f);
    EXPECT_EQ(mech->GetReceivedCount(), 1);
}

// Shots of a piloted mech: the gun's effect on its left and a missile's on its right show for 100 ms; the torso
// turns by the yaw the body has not yet caught up with.
TEST_F(RemoteMechTest, ShotsShowTheirSidesEffectForAWhileAndTheTorsoAims) {
    constexpr int32_t kEffectTemplate = 90;
    CObjectLibraryWriter writer;
    // The effect objects are built from this template, so the library holds it and is given to the
    // level before the mech looks for its nodes.
    writer.AddTemplate(kEffectTemplate).Add(CComponentBase{}, true);
    const std::unique_ptr<CGameObjectManager> library = writer.BuildManager();
    level.SetObjectManager(library.get());
    // The flag in each entry is true for the left side. The gun has no right entry and the
    // missiles no left one, so a mix-up of sides or weapons finds no effect.
    data.machineGunNodes = {{"gun_l", true, kEffectTemplate}};
    data.rocketNodes = {{"pod_r", false, kEffectTemplate}};
    data.names[4] = "torso";
    CRemoteMechComponent* mech = Mech();
    CGameObject& object = *mech->GetOwner();
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>> nodes;
    for (const char* name : {"torso"}) {
        nodes.emplace_back(new vantor::scene::CEmptySceneNode(0));
        nodes.back()->setName(name);
        object.GetSceneNode()->addChild(nodes.back());
    }
    // Runs after the torso node has been named and attached, because the mech looks its nodes up
    // by name here.
    mech->OnNodesChanged();
    const RemoteMechWeapons& weapons = mech->GetWeapons();
    CGameObject* gunEffect = weapons.GetEffect(false, true, 0);
    CGameObject* missileEffect = weapons.GetEffect(true, false, 0);
    ASSERT_NE(gunEffect, nullptr);
    ASSERT_NE(missileEffect, nullptr);
    EXPECT_FALSE(gunEffect->IsActive());
    EXPECT_EQ(weapons.GetEffect(false, false, 0), nullptr) << "no gun on the right";

    // Climbing out, the mech keeps its state; standing, the gun's shot plays its fire state.
    mech->StartFire(false, true);
    EXPECT_STREQ(mech->GetPlayingState(), "MP_GetDown");
    EXPECT_TRUE(gunEffect->IsActive()) << "the shot shows in any state";
    // Leaves the respawn state, in which a shot does not change what the mech plays.
    mech->PlayState("AI_Idle", 0);
    mech->StartFire(false, true);
    EXPECT_STREQ(mech->GetPlayingState(), "MP_Fire");
    EXPECT_EQ(weapons.GetTimer(false, true, 0), RemoteMechWeapons::kEffectMs);
    mech->StartFire(true, false);
    EXPECT_STREQ(mech->GetPlayingState(), "MP_MissileFireR") << "from one fire state to another";
    EXPECT_TRUE(missileEffect->IsActive());
    // Both shots were fired without an update between them, so both timers stand at 100. After 60
    // ms 40 are left, and 40 more end both effects. An ended timer reads -1, not 0.
    mech->Update(60);
    EXPECT_EQ(weapons.GetTimer(false, true, 0), 40);
    EXPECT_TRUE(gunEffect->IsActive());
    mech->Update(40);
    EXPECT_EQ(weapons.GetTimer(false, true, 0), -1);
    EXPECT_FALSE(gunEffect->IsActive());
    EXPECT_FALSE(missileEffect->IsActive());
    mech->StopFire();

    // 9 degrees to the left: the body turns a third of it, the torso the rest.
    mech->PlayState("AI_Idle", 0);
    object.SetRotation(0.0f, 0.0f, 0.0f);
    // The gap is 9 degrees: the body takes 9 / 3 = 3 and the torso node is turned by the remaining
    // 6, so together they point where the received yaw does.
    mech->SetReceivedAngles(0.0f, 9.0f);
    mech->FollowReceivedRotation();
    EXPECT_NEAR(object.GetRotation().Z, 3.0f, 1e-4f);
    const vantor::core::quaternion torso = nodes[0]->getRotation();
    // For a rotation about z alone the angle is twice atan2(Z, W), and 57.29578 turns radians into
    // degrees. The check of X below confirms that no pitch is mixed in.
    EXPECT_NEAR(2.0f * std::atan2(torso.Z, torso.W) * 57.29578f, 6.0f, 1e-3f);
    EXPECT_NEAR(torso.X, 0.0f, 1e-6f);
    // The level holds a plain pointer to the library, which is destroyed at the end of this test,
    // before TearDown runs. The pointer is cleared first.
    level.SetObjectManager(nullptr);
}

// The host destroys a piloted mech: the pilot is let out (142 to everyone) and dies with it (29 to everyone).
// The pilot's avatar fires the mech it sits in: a shot of the first fire mode is the gun's, of the second a
// missile's, the display option picks the left side; no shot of the avatar's own weapons, and a stop of fire ends
// the mech's gun loop. Out of the mech the avatar's shots leave the mech alone.
TEST_F(RemoteMechTest, ThePilotsShotsAreTheMechsOnTheSideTheyName) {
    constexpr int32_t kEffectTemplate = 90;
    CObjectLibraryWriter writer;
    writer.AddTemplate(kEffectTemplate).Add(CComponentBase{}, true);
    const std::unique_ptr<CGameObjectManager> library = writer.BuildManager();
    level.SetObjectManager(library.get());
    data.machineGunNodes = {{"gun_l", true, kEffectTemplate}, {"gun_r", false, kEffectTemplate}};
    data.rocketNodes = {{"pod_l", true, kEffectTemplate}};
    CRemoteMechComponent* mech = Mech();
    mech->OnNodesChanged();
    const RemoteMechWeapons& weapons = mech->GetWeapons();
    CGameObject& pilot = MakeObject(71);
    auto* avatar = AddComponent<RemotePlayerComponent>(pilot, COMPONENT_REMOTE_PLAYER, nullptr);
    ASSERT_NE(avatar, nullptr);
    // Entering moves the pilot's previous position along with the current one, so no movement
    // between the two is left over.
    avatar->EnterMech(mech->GetOwner());
    EXPECT_EQ(pilot.GetPosition(), mech->GetOwner()->GetPosition());
    EXPECT_EQ(pilot.GetPreviousPosition(), pilot.GetPosition()) << "put in the mech, not walked there";

    struct Shot {
        int32_t fireMode;
        int32_t displayOption;
        bool missile;
        bool left;
        const char* state;
    };
    const Shot shots[] = {
        {0, 0, false, false, "MP_Fire"},
        {0, 1, false, true, "MP_Fire"},
        {1, 1, true, true, "MP_MissileFireL"},
    };
    for (const Shot& shot : shots) {
        // Each shot starts from idle, so the state checked is the one this shot picked and not the
        // fire state of the shot before.
        mech->PlayState("AI_Idle", 0);
        avatar->FireWeapon(5101, shot.fireMode, shot.displayOption);
        EXPECT_STREQ(mech->GetPlayingState(), shot.state) << shot.fireMode << " " << shot.displayOption;
        EXPECT_EQ(weapons.GetTimer(shot.missile, shot.left, 0), RemoteMechWeapons::kEffectMs)
            << shot.fireMode << " " << shot.displayOption;
        // Runs the effect out in full, so a timer at its full value in the next round comes from
        // that round's shot.
        mech->Update(RemoteMechWeapons::kEffectMs);
    }
    avatar->StopFire();
    EXPECT_FALSE(weapons.IsGunLoopPlaying());

    avatar->LeaveMech();
    mech->PlayState("AI_Idle", 0);
    avatar->FireWeapon(5101, 0, 0);
    EXPECT_STREQ(mech->GetPlayingState(), "AI_Idle");
    // The right gun's timer was run out after the first shot, so -1 shows that the avatar's shot
    // on foot did not start it again.
    EXPECT_EQ(weapons.GetTimer(false, false, 0), -1);
}

// Seats a pilot through a real request, kills the mech on the host and checks the pilot on both
// sides: the local state and the messages sent out.
TEST_F(RemoteMechTest, ADestroyedMechThrowsItsPilotOutDead) {
    RegisterPlayerComponents();
    CRemoteMechComponent* mech = Mech();
    CGameObject& pilot = MakeObject(61);
    CComponentHealth& health = Keep(CComponentHealth{});
    health.maxHealth = 100.0f;
    CHealthComponent* pilotHealth = AddComponent<CHealthComponent>(pilot, COMPONENT_HEALTH, &health);
    ASSERT_NE(pilotHealth, nullptr);
    pilotHealth->Init();
    host->GetPlayer(1).gameObject = &pilot;
    host->GetPlayer(1).active = true;
    host->Receive(host->link->devices[0], {GameMpManager::kMessageMechRequest, 1, 0});
    ASSERT_EQ(mech->GetControllingPlayer(), 1);
    // Drops the message that announced the pilot taking the mech, so the one ride message decoded
    // below is the one that lets him out.
    host->ResetOutgoingPacket();
    TDamageInfo blast;
    blast.amount = 300.0f;
    host->MP_ServerObjectKilled(mech->GetOwner(), blast);
    EXPECT_EQ(mech->GetControllingPlayer(), -1);
    const std::vector<GameMpManager::SValueMessage> sent = tests::DecodeRideValues(host->GetBroadcastPacket());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, GameMpManager::kMessageLeftMech);
    EXPECT_EQ(sent[0].playerIndex, 1);
    EXPECT_EQ(sent[0].value, 0);
    EXPECT_TRUE(pilotHealth->IsDead());
    EXPECT_TRUE(host->GetPlayer(1).dead);
    // The same packet is decoded a second time. It holds the ride message and the death, and each
    // decoder picks out its own kind, which is why the ride count above is 1.
    const std::vector<tests::DecodedDeath> deaths = tests::DecodeDeaths(host->GetBroadcastPacket());
    ASSERT_FALSE(deaths.empty());
    EXPECT_EQ(deaths[0].victimId, 1) << "the pilot's death goes to every device";
}

} // namespace
