// The player hit, killed and brought back: the sprint's damage factor, the hurt sounds, the session's respawn
// timing, going down and dying in game mode 7, the checkpoint record and the checkpoint save.
#include "Anim/CAnimationComponent.h"
#include "Data/CDataStream.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CZone.h"
#include "Multiplayer/CRemoteMechComponent.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentPlayerBaseComponent.h"
#include "Physics/CPlayerBikeComponent.h"
#include "Physics/CPlayerMachineGunComponent.h"
#include "Physics/CPlayerRideComponents.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerBaseComponent.h"

#include "tests/src/Multiplayer/DeathMessageDecoder.h"
#include "tests/src/Player/PlayerLifeTestWorld.h"

#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"

#include "tests/src/Physics/PlayerBikeLevel.h"
#include "tests/src/Player/ControlsRecordingHost.h"
#include "tests/src/Player/MechCockpitLevel.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;

using PlayerDeathTest = tests::PlayerLifeTest;
using tests::SavingHost;

TEST_F(PlayerDeathTest, TheSprintFactorIsTakenOnceBeforeTheHealthEvenAfterTwoRespawns) {
    data.SprintDamageFactor = 0.5f;
    MakePlayer();
    tests::HealthListener& listener = Listen(*health);
    player->Respawn();
    player->Respawn();
    ASSERT_EQ(health->GetHitListeners().GetCount(), 2) << "the player and the probe, once each";

    player->flicked = true;
    Hit(50.0f);
    EXPECT_FLOAT_EQ(health->GetHealth(), 75.0f);
    std::vector<float> hits;
    for (const auto& [message, value] : listener.heard) {
        if (message == CHealthComponent::kMessageHit) {
            hits.push_back(value);
        }
    }
    EXPECT_EQ(hits, std::vector<float>{25.0f});

    player->flicked = false;
    Hit(50.0f);
    EXPECT_FLOAT_EQ(health->GetHealth(), 25.0f) << "without the sprint the damage is whole";
}

TEST_F(PlayerDeathTest, HurtSoundsComeByKindAndAnEmptyListPlaysNothing) {
    CContainerMeleeHitSound two;
    two.DamageKind = 3;
    two.Sounds.resize(2);
    two.Sounds[0].SoundName = "hurt_a";
    two.Sounds[1].SoundName = "hurt_b";
    CContainerMeleeHitSound empty;
    empty.DamageKind = 5;
    CContainerMeleeHitSound unknown;
    unknown.DamageKind = 6;
    unknown.Sounds.resize(1);
    unknown.Sounds[0].SoundName = "no_such_sound";
    data.MeleeHitSounds = {two, empty, unknown};
    MakePlayer();

    for (int i = 0; i < 20; ++i) {
        const int32_t id = player->PickHurtSound(3);
        EXPECT_TRUE(id == 1 || id == 2) << id;
    }
    EXPECT_EQ(player->PickHurtSound(4), -1) << "a kind without an entry";
    EXPECT_EQ(player->PickHurtSound(5), -1) << "a kind with an empty list";
    EXPECT_EQ(player->PickHurtSound(6), -1) << "a list of unknown names";

    sounds.played.clear();
    player->PlayHurtSound(5);
    player->PlayHurtSound(4);
    EXPECT_TRUE(sounds.played.empty());
    player->PlayHurtSound(3);
    ASSERT_EQ(sounds.played.size(), 1u);
}

// A kind listed with no sounds plays no hurt sound but still asks for the hurt voice; an unlisted kind asks
// for nothing.
TEST_F(PlayerDeathTest, AnEmptyHurtListStillAsksForTheHurtVoice) {
    CContainerMeleeHitSound empty;
    empty.DamageKind = 5;
    data.MeleeHitSounds = {empty};
    sounds.ids["voice"] = 20;
    MakePlayer();
    CComponentPlayerBaseComponent record;
    record.hurtVoices = {{"voice"}};
    auto* base = AddComponent<PlayerBaseComponent>(*player->GetOwner(), PlayerBaseComponent::kTypeId, &Keep(record));
    base->Init();
    player->Init();

    sounds.played.clear();
    player->PlayHurtSound(4);
    EXPECT_TRUE(sounds.played.empty());
    player->PlayHurtSound(5);
    EXPECT_EQ(sounds.played, std::vector<int32_t>{20});
}

TEST_F(PlayerDeathTest, AClientAsksOncePerDeathAtTheLeadTime) {
    MakePlayer();
    Join(false, 1);
    session->SetRespawnLeadTime(300);
    session->GetPlayer(0).dead = true;
    player->Update(33);
    ASSERT_TRUE(player->IsDeathSeen());
    EXPECT_EQ(session->GetPlayer(0).respawnCountdownMs, 5000);

    AdvanceMs(4700);
    player->Update(33);
    EXPECT_EQ(session->Count(GameMpManager::kMessageRequestRespawn), 0) << "not before the lead time";
    AdvanceMs(1);
    player->Update(33);
    EXPECT_EQ(session->Count(GameMpManager::kMessageRequestRespawn), 1);
    EXPECT_EQ(session->Count(GameMpManager::kMessageLoadout), 1);
    AdvanceMs(2000);
    player->Update(33);
    EXPECT_EQ(session->Count(GameMpManager::kMessageRequestRespawn), 1) << "once per death";
    EXPECT_EQ(session->GetPlayer(0).respawnCountdownMs, 0) << "the countdown never goes below 0";
}

TEST_F(PlayerDeathTest, TheServerRespawnsOnTheFirstFrameAfterTheDelay) {
    MakePlayer();
    Join(true, 1);
    Hit(200.0f);
    ASSERT_TRUE(player->GetOwner()->IsDead());
    player->Update(33);
    ASSERT_TRUE(player->IsDeathSeen());
    AdvanceMs(5000);
    player->Update(33);
    EXPECT_TRUE(player->GetOwner()->IsDead()) << "exactly 5000 ms is not past the delay";
    AdvanceMs(1);
    player->Update(33);
    EXPECT_FALSE(player->GetOwner()->IsDead());
    EXPECT_FLOAT_EQ(health->GetHealth(), 100.0f);
    EXPECT_FALSE(player->IsDeathSeen());
    EXPECT_FALSE(session->GetPlayer(0).dead);
    EXPECT_EQ(session->Count(GameMpManager::kMessageTeamAndClass), 1);
    EXPECT_EQ(player->GetKiller(), nullptr);
}

TEST_F(PlayerDeathTest, InGameMode7ADownedPlayerDiesOnceTenSecondsHavePassedAndIsARevivePartner) {
    MakePlayer();
    Join(true, 7);
    player->Down();
    EXPECT_EQ(player->GetMovementState(), PlayerComponent::kMovementDowned);
    EXPECT_FLOAT_EQ(health->GetHealth(), 1.0f);
    ASSERT_TRUE(session->GetPlayer(0).downed);
    EXPECT_EQ(tests::MessagesOfType(session->GetBroadcastPacket(), GameMpManager::kMessagePlayerDown),
              (std::vector<std::vector<uint8_t>>{{103, 0}}))
        << "the server announces it";

    AdvanceMs(10000);
    player->Update(33);
    EXPECT_FALSE(player->GetOwner()->IsDead()) << "10,000 ms is not more than 10,000";
    AdvanceMs(1);
    player->Update(33);
    EXPECT_TRUE(player->GetOwner()->IsDead());
    EXPECT_EQ(tests::DecodeDeaths(session->GetBroadcastPacket()).size(), 1u);
    player->Update(33);
    EXPECT_EQ(tests::DecodeDeaths(session->GetBroadcastPacket()).size(), 1u) << "the downed player dies once";
}

// A lethal hit downs the player only in game mode 7 and only while another player is up; with nobody else up
// everybody dies, and other modes down nobody's player component (the last-standing mode's knock-down is the
// session's: its record is marked down).
TEST_F(PlayerDeathTest, OnlyInGameMode7ALethalHitDownsThePlayerWhileAnotherIsUp) {
    struct Case {
        int32_t mode;
        bool otherUp;
        bool downed;
        bool recordDowned;
    };
    MakePlayer();
    for (const Case& c : {Case{7, true, true, true}, Case{7, false, false, false}, Case{1, true, false, false},
                          Case{2, true, false, true}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.otherUp ? ", other up" : ", other down"));
        Join(true, c.mode);
        session->GetPlayer(1).downed = !c.otherUp;
        player->Respawn();
        ASSERT_FLOAT_EQ(health->GetHealth(), 100.0f);
        Hit(150.0f);
        EXPECT_EQ(session->GetPlayer(0).downed, c.recordDowned);
        session->GetPlayer(0).downed = false;
        EXPECT_EQ(player->GetMovementState() == PlayerComponent::kMovementDowned, c.downed);
        if (c.downed) {
            EXPECT_FLOAT_EQ(health->GetHealth(), 1.0f);
        } else {
            EXPECT_LE(health->GetHealth(), 0.0f);
        }
    }
}

// A revived player rises; the server announces it with the reviver, a client does not.
TEST_F(PlayerDeathTest, TheServerAnnouncesARise) {
    MakePlayer();
    for (const bool server : {true, false}) {
        Join(server, 7);
        player->Down();
        session->ReviveByMedBox(0, 1);
        EXPECT_EQ(player->GetMovementState(), PlayerComponent::kMovementRising);
        EXPECT_FALSE(session->GetPlayer(0).downed);
        using Messages = std::vector<std::vector<uint8_t>>;
        const Messages sent = tests::MessagesOfType(session->GetBroadcastPacket(), GameMpManager::kMessageRevived);
        const Messages expected = server ? Messages{{104, 0, 1}} : Messages{};
        EXPECT_EQ(sent, expected) << server;
    }
}

// The host's 103 about the client's own player downs its player component; the 104 raises it again.
TEST_F(PlayerDeathTest, AClientsPlayerGoesDownAndRisesByTheHostsMessages) {
    MakePlayer();
    Join(false, 7);
    EXPECT_TRUE(session->HandleDownAndReviveMessage(std::vector<uint8_t>{103, 0}.data(), 2));
    EXPECT_EQ(player->GetMovementState(), PlayerComponent::kMovementDowned);
    EXPECT_TRUE(session->GetPlayer(0).downed);
    EXPECT_TRUE(session->GetBroadcastPacket().empty()) << "a client announces nothing";
    EXPECT_TRUE(session->HandleDownAndReviveMessage(std::vector<uint8_t>{104, 0, 1}.data(), 3));
    EXPECT_EQ(player->GetMovementState(), PlayerComponent::kMovementRising);
    EXPECT_EQ(session->GetPlayer(1).mode7Revives, 1) << "the reviver's revive is counted";
}

TEST_F(PlayerDeathTest, TheLastPlayerInReachDecidesTheReviveCandidate) {
    MakePlayer();
    Join(true, 7);
    CGameObject& third = MakeObject(17);
    MpPlayer& thirdPlayer = session->GetPlayer(2);
    thirdPlayer.gameObject = &third;
    thirdPlayer.active = true;
    player->GetOwner()->SetPosition({0.0f, 0.0f, 0.0f});
    other->SetPosition({3.0f, 0.0f, 0.0f});
    third.SetPosition({0.0f, 4.9f, 0.0f});

    session->GetPlayer(1).downed = true;
    player->UpdateMpDeath();
    EXPECT_EQ(player->GetReviveCandidate(), nullptr) << "the standing player later in order decides";
    thirdPlayer.downed = true;
    player->UpdateMpDeath();
    EXPECT_EQ(player->GetReviveCandidate(), &third);
    third.SetPosition({0.0f, 5.0f, 0.0f});
    player->UpdateMpDeath();
    EXPECT_EQ(player->GetReviveCandidate(), other) << "5 units is out of reach";

    player->ThrowMedBox();
    EXPECT_FALSE(session->GetPlayer(1).downed);
    EXPECT_EQ(session->GetPlayer(0).mode7Revives, 1) << "the server revives and scores at once";

    // A client asks the host with its own id as the reviver.
    Join(false, 7);
    session->GetPlayer(1).downed = true;
    player->UpdateMpDeath();
    ASSERT_EQ(player->GetReviveCandidate(), other);
    player->ThrowMedBox();
    EXPECT_EQ(tests::MessagesOfType(session->GetBroadcastPacket(), GameMpManager::kMessageMedBoxRevive),
              (std::vector<std::vector<uint8_t>>{{105, 1, 0}}));
}

TEST_F(PlayerDeathTest, TheCheckpointRecordIsPinnedAndReadBack) {
    MakePlayer();
    level.SetCheckpointNumber(7);
    player->SetSprintAllowed(false);
    player->SetJumpLimit(2.5f);
    EXPECT_FLOAT_EQ(player->GetJumpDamageFactor(), 0.5f) << "copied from the data";

    // The weapons' and the powers' records lead.
    CDataStream weapons(64);
    player->GetWeaponManager()->SaveState(weapons);
    player->GetSpecialPowers()->SaveState(weapons);
    CDataStream stream(256);
    player->SaveState(stream);
    const int head = weapons.GetPosition();
    const std::vector<uint8_t> tail = {0,    0,    0,    7,    0xFF, 0xFF, 0xFF, 0xFF, 0, 0,    0xFF, 0xFF, 0xFF, 0xFF,
                                       0xFF, 0xFF, 0xFF, 0xFF, 0,    0x40, 0x20, 0,    0, 0x3F, 0,    0,    0};
    ASSERT_EQ(stream.GetPosition(), head + static_cast<int>(tail.size()));
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.GetData());
    EXPECT_EQ(std::vector<uint8_t>(bytes + head, bytes + stream.GetPosition()), tail);

    // Read back into changed values: a spawn point id without a spawn point leaves the player where it is.
    player->SetSprintAllowed(true);
    player->SetJumpLimit(0.0f);
    player->SetJumpDamageFactor(1.0f);
    level.SetCheckpointNumber(1);
    player->GetOwner()->SetPosition({3.0f, 4.0f, 0.0f});
    stream.SetPosition(0);
    player->LoadState(stream);
    EXPECT_EQ(stream.GetPosition(), head + static_cast<int>(tail.size()));
    EXPECT_EQ(level.GetCheckpointNumber(), 7);
    EXPECT_FLOAT_EQ(player->GetJumpLimit(), 2.5f);
    EXPECT_FLOAT_EQ(player->GetJumpDamageFactor(), 0.5f);
    EXPECT_EQ(player->GetOwner()->GetPosition(), vector3df(3.0f, 4.0f, 0.0f));

    // A record cut short changes nothing and ends at the data's end.
    CDataStream cut(stream.GetData(), head + 5, false);
    player->SetJumpLimit(9.0f);
    player->LoadState(cut);
    EXPECT_FLOAT_EQ(player->GetJumpLimit(), 9.0f);
    EXPECT_EQ(cut.GetPosition(), cut.GetSize());
}

TEST_F(PlayerDeathTest, SavingProgressDeactivatesTheCheckpointAndASpawnPointPlacesThePlayer) {
    MakePlayer();
    SavingHost host;
    SetLevelHost(&host);
    auto* zone = new CZone;
    zone->SetId(3);
    level.GetZoneManager()->AddZone(zone);
    auto* spawnPoint = new CSpawnPointObject;
    spawnPoint->SetId(21);
    spawnPoint->SetActive(true);
    spawnPoint->SetPosition({5.0f, 6.0f, 0.0f});
    zone->AddSpawnPoint(spawnPoint);
    spawnPoint->SetZone(zone);
    player->GetOwner()->SetZone(zone);

    player->SaveProgress(nullptr);
    EXPECT_EQ(level.GetCheckpointNumber(), 21);
    EXPECT_FALSE(spawnPoint->IsActive()) << "a checkpoint saves once";
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(sounds.byName, std::vector<std::string>{PlayerComponent::kProgressSavedSound});
    player->SaveProgress(nullptr);
    EXPECT_EQ(host.saves, 1) << "no enabled checkpoint is left in the zone";

    host.saveWorks = false;
    player->SaveProgressById(99);
    EXPECT_EQ(host.saves, 2) << "an id without a spawn point still saves";
    EXPECT_EQ(sounds.byName.size(), 1u) << "a failed save plays nothing";

    level.SetCheckpointNumber(21);
    player->PlaceAtSpawnPoint();
    EXPECT_EQ(player->GetOwner()->GetPosition(), vector3df(5.0f, 6.0f, 0.0f));
    EXPECT_EQ(level.GetZoneManager()->GetCurrentZone(), zone);
    // The zone keeps its spawn points apart from its objects.
    player->GetOwner()->SetZone(nullptr);
    spawnPoint->SetZone(nullptr);
}

// The death menu's restart: the dead player is alive again at full health at the checkpoint's spawn point, its
// object back in play and its death forgotten; one hit afterwards is one hurt (listeners stay single).
TEST_F(PlayerDeathTest, ARestartAtTheCheckpointBringsTheDeadPlayerBackThere) {
    MakePlayer();
    auto* zone = new CZone;
    zone->SetId(4);
    level.GetZoneManager()->AddZone(zone);
    auto* spawnPoint = new CSpawnPointObject;
    spawnPoint->SetId(31);
    spawnPoint->SetPosition({7.0f, 8.0f, 0.0f});
    zone->AddSpawnPoint(spawnPoint);
    spawnPoint->SetZone(zone);
    level.SetCheckpointNumber(31);

    Hit(150.0f);
    ASSERT_TRUE(player->GetOwner()->IsDead());
    player->GetOwner()->SetActive(false);
    player->RestartAtCheckpoint();
    EXPECT_FALSE(player->GetOwner()->IsDead());
    EXPECT_TRUE(player->GetOwner()->IsActive());
    EXPECT_FLOAT_EQ(health->GetHealth(), 100.0f);
    EXPECT_EQ(health->GetState(), CHealthComponent::STATE_ALIVE);
    EXPECT_TRUE(player->IsEnabled());
    EXPECT_EQ(player->GetKiller(), nullptr);
    EXPECT_EQ(player->GetOwner()->GetPosition(), vector3df(7.0f, 8.0f, 0.0f));
    EXPECT_EQ(level.GetZoneManager()->GetCurrentZone(), zone);

    Hit(30.0f);
    EXPECT_FLOAT_EQ(health->GetHealth(), 70.0f);
    player->GetOwner()->SetZone(nullptr);
    spawnPoint->SetZone(nullptr);
}

// The rides: a player piloting a mech keeps the mech's id with the mech byte, and reading the record back puts
// the player into that mech at the player's place; a spawn point naming a bike puts the player on it.
TEST_F(PlayerDeathTest, TheCheckpointKeepsTheMechAndTheSpawnPointsBikeIsRidden) {
    MakePlayer();
    CGameObject& owner = *player->GetOwner();
    auto* pilot = new CPlayerMechComponent(&owner);
    auto* rider = new CPlayerBikeComponent(&owner);
    owner.AddComponent(pilot);
    owner.AddComponent(rider);
    tests::MechCockpitLevel mechLevel;
    mechLevel.Allow(level, *pilot);
    auto bikeLevel = std::make_unique<CComponentLevelProperties>(*level.GetLevelProperties());
    bikeLevel->hoverBikeAllowed = true;
    level.SetLevelProperties(std::move(bikeLevel));
    rider->SetEnabled(false);
    auto* zone = new CZone;
    zone->SetId(5);
    level.GetZoneManager()->AddZone(zone);
    CGameObject& mech = MakeObject(60);
    mech.SetId(77);
    CGameObject& bike = MakeObject(61);
    bike.SetId(78);
    bike.SetActive(true);
    for (CGameObject* vehicle : {&mech, &bike}) {
        vehicle->SetZone(zone);
    }
    zone->ApplyPendingObjects();

    pilot->EnterMech(&mech);
    pilot->SetEnabled(true);
    CDataStream stream(256);
    player->SaveState(stream);
    const int end = stream.GetPosition();
    // The tail's bike byte, mech byte, mech id and jeep id sit 19 bytes before its end.
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.GetData()) + end - 19;
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 10),
              (std::vector<uint8_t>{0, 1, 0, 0, 0, 77, 0xFF, 0xFF, 0xFF, 0xFF}));

    pilot->EnterMech(nullptr);
    pilot->SetEnabled(false);
    player->SetEnabled(true);
    owner.SetPosition({2.0f, 3.0f, 0.0f});
    stream.SetPosition(0);
    player->LoadState(stream);
    EXPECT_EQ(pilot->GetMech(), &mech);
    EXPECT_TRUE(pilot->IsEnabled());
    EXPECT_FALSE(player->IsEnabled());
    EXPECT_EQ(mech.GetPosition(), vector3df(2.0f, 3.0f, 0.0f));

    // A spawn point that names the bike.
    pilot->SetEnabled(false);
    player->SetEnabled(true);
    auto* spawnPoint = new CSpawnPointObject;
    spawnPoint->GetTemplate().bikeId = 78;
    spawnPoint->SetId(41);
    spawnPoint->SetPosition({9.0f, 0.0f, 0.0f});
    zone->AddSpawnPoint(spawnPoint);
    spawnPoint->SetZone(zone);
    level.SetCheckpointNumber(41);
    player->EnterSpawnVehicle();
    EXPECT_TRUE(rider->IsEnabled());
    EXPECT_FALSE(player->IsEnabled());
    EXPECT_FALSE(bike.IsActive()) << "the ridden bike leaves play";
    EXPECT_EQ(bike.GetPosition(), vector3df(9.0f, 0.0f, 0.0f));
    for (CGameObject* vehicle : {&mech, &bike}) {
        vehicle->SetZone(nullptr);
    }
    zone->ApplyPendingObjects();
    spawnPoint->SetZone(nullptr);
}

// A player who dies on a mounted gun or in a mech comes back on foot: the gun hands the player back at once,
// the mech loses its remote owner and its pilot behaviour is off; the weapon in hand is shown again.
TEST_F(PlayerDeathTest, RespawningLeavesTheGunAndTheMech) {
    MakePlayer();
    CGameObject& owner = *player->GetOwner();
    auto* seat = new CPlayerMachineGunComponent(&owner);
    owner.AddComponent(seat);
    seat->Init();
    auto* pilot = new CPlayerMechComponent(&owner);
    owner.AddComponent(pilot);
    CGameObject& gun = MakeObject(60);
    CGameObject& mech = MakeObject(61);
    auto* remote = new CRemoteMechComponent(&mech);
    mech.AddComponent(remote);
    remote->SetControllingPlayer(0);
    seat->AttachToGun(&gun, -1);
    player->SetEnabled(false);
    seat->SetEnabled(true);
    pilot->EnterMech(&mech);
    const int shown = level.GetWeaponHud().GetCurrentWeaponShown();

    player->Respawn();
    EXPECT_FALSE(seat->IsEnabled());
    EXPECT_TRUE(player->IsEnabled());
    EXPECT_FALSE(pilot->IsEnabled());
    EXPECT_EQ(remote->GetControllingPlayer(), -1);
    EXPECT_GT(level.GetWeaponHud().GetCurrentWeaponShown(), shown);
}

// A player who comes back to life in the middle of a bike crash comes back on foot: the bike is off, its
// engine stopped and the controls it took handed back, and from then on only the walker moves the owner.
TEST_F(PlayerDeathTest, RespawningMidCrashLeavesTheBike) {
    MakePlayer();
    CGameObject& owner = *player->GetOwner();
    auto bikeLevel = std::make_unique<CComponentLevelProperties>();
    bikeLevel->hoverBikeAllowed = true;
    level.SetLevelProperties(std::move(bikeLevel));
    tests::ControlsRecordingHost controls;
    SetPlayerHost(&controls);
    CComponentPlayerBikeComponent settings = tests::TestBikeSettings();
    auto* rider = new CPlayerBikeComponent(&owner);
    rider->SetData(&settings);
    rider->CreateData(nullptr);
    owner.AddComponent(rider);
    rider->Init();
    auto wallMover = std::make_unique<tests::TestBikeMover>();
    tests::TestBikeMover& mover = *wallMover;
    rider->SetMover(std::move(wallMover));
    player->SetEnabled(false);
    rider->SetEnabled(true);
    for (int frame = 0; frame < 30; ++frame) {
        owner.Update(33);
    }
    mover.wallY = owner.GetPosition().Y + 50.0f;
    for (int frame = 0; frame < 10 && !rider->IsSpinning(); ++frame) {
        owner.Update(33);
    }
    ASSERT_TRUE(rider->IsSpinning());
    ASSERT_EQ(controls.pushes, 1);

    player->Respawn();
    EXPECT_FALSE(rider->IsEnabled());
    EXPECT_TRUE(player->IsEnabled());
    EXPECT_EQ(rider->GetSoundMode(), SMotionSoundCommand::kStop);
    EXPECT_EQ(controls.pops, 1) << "the controls the bike took are handed back";
    const vector3df respawned = owner.GetPosition();
    for (int frame = 0; frame < 5; ++frame) {
        owner.Update(33);
    }
    const vector3df moved = owner.GetPosition() - respawned;
    EXPECT_LT(moved.X * moved.X + moved.Y * moved.Y, 1.0f) << "the bike no longer rides the owner on";
    SetPlayerHost(&lifeHost);
}

// A camera of a rig as scenes bring them (type "daec").
class RigCameraNode : public vantor::scene::CCameraSceneNode {
public:
    RigCameraNode() : CCameraSceneNode(-1, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}) {}
    uint32_t getType() const override { return vantor::scene::makeTypeCode('d', 'a', 'e', 'c'); }
};

// A killer's rig well above the world's floor: "Bip01" at the killer's node 10 up, its target 1.5 above that
// and its camera 2 behind the target, with a rig camera node below it.
struct SKillerRig {
    explicit SKillerRig(CGameObject& killer) {
        const auto node = [](const char* name) {
            vantor::Ptr<vantor::scene::ISceneNode> made(new vantor::scene::CEmptySceneNode(-1));
            made->setName(name);
            return made;
        };
        bip = node("Bip01");
        rig = node("Camera001");
        target = node("Camera001_Target");
        view = new RigCameraNode;
        killer.GetSceneNode()->setPosition({0.0f, 0.0f, 10.0f});
        target->setPosition({0.0f, 0.0f, 1.5f});
        rig->setPosition({0.0f, -2.0f, 1.5f});
        killer.GetSceneNode()->addChild(bip);
        bip->addChild(rig);
        bip->addChild(target);
        rig->addChild(view);
        killer.GetSceneNode()->updateAbsolutePositionTree(true);
        killer.SetActive(true);
    }
    ~SKillerRig() { bip->remove(); }
    vantor::Ptr<vantor::scene::ISceneNode> bip, rig, target, view;
};

// The kill camera: after the death clip the view follows the rig camera of a killer who is another active
// player of the session; it comes down as soon as the killer leaves the session. A killer without the rig, or
// one that is no remote player, gives no kill camera.
TEST_F(PlayerDeathTest, TheKillCameraFollowsTheKillersRigUntilTheKillerLeaves) {
    MakePlayer();
    Join(true, 1);
    const SKillerRig killerRig(*other);
    const vantor::Ptr<vantor::scene::ISceneNode>& rig = killerRig.rig;
    const auto dieBy = [&](CGameObject* killer) {
        TDamageInfo damage;
        damage.amount = 200.0f;
        damage.source = killer;
        health->TakeDamage(&damage, false, false);
        ASSERT_TRUE(player->GetOwner()->IsDead());
        player->OnMessage(CAnimationComponent::kMessageClipEnded, nullptr);
    };
    // Not a remote player yet: the camera is on but follows nothing.
    dieBy(other);
    EXPECT_TRUE(player->GetKillCamera().IsOn());
    EXPECT_FALSE(player->GetKillCamera().IsActive());
    player->Respawn();
    EXPECT_FALSE(player->GetKillCamera().IsOn()) << "the respawn takes it down";

    other->AddComponent(new RemotePlayerComponent(other));
    dieBy(other);
    ASSERT_TRUE(player->GetKillCamera().IsActive());
    EXPECT_EQ(player->GetKillCamera().GetRigCamera(), rig.get());
    player->UpdateMpDeath();
    EXPECT_TRUE(player->GetKillCamera().IsActive());
    EXPECT_EQ(rig->getPosition(), vector3df(0.0f, -2.0f, 1.5f)) << "no wall: the rig's own place";

    session->GetPlayer(1).active = false;
    player->UpdateMpDeath();
    EXPECT_FALSE(player->GetKillCamera().IsActive());
    EXPECT_FALSE(player->GetKillCamera().IsOn());
}

// A wall between the rig's target and its camera: the camera stands 0.11 in front of the wall.
TEST_F(PlayerDeathTest, TheKillCameraStaysInFrontOfAWallBetweenItAndItsTarget) {
    MakePlayer({{{-5.0f, -1.5f, 5.0f}, {5.0f, -1.0f, 15.0f}}});
    Join(true, 1);
    const SKillerRig killerRig(*other);
    other->AddComponent(new RemotePlayerComponent(other));
    TDamageInfo damage;
    damage.amount = 200.0f;
    damage.source = other;
    health->TakeDamage(&damage, false, false);
    player->OnMessage(CAnimationComponent::kMessageClipEnded, nullptr);
    ASSERT_TRUE(player->GetKillCamera().IsActive());
    player->UpdateMpDeath();
    EXPECT_NEAR(killerRig.rig->getPosition().Y, -1.0f + 0.11f, 0.02f);
    EXPECT_NEAR(killerRig.rig->getPosition().Z, 1.5f, 0.02f);
}

} // namespace
