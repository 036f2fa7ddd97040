// Shots that another device fired arrive as messages 24 and 25: each device launches its own copy of the
// projectile, and the host passes a client's shot on to every other device.
#include "Level/CGameObjectPool.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/Records/CComponentNPCWeapon.h"
#include "Objects/Records/CComponentWeapon.h"

#include "Player/CHealthComponent.h"
#include "ProjectileTestWorld.h"
#include "tests/src/Multiplayer/LoopbackSession.h"
#include "tests/src/Multiplayer/ShotMessageDecoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using tests::DecodedShot;
using vantor::core::vector3df;
using Bytes = std::vector<uint8_t>;

// Players 0 (the host, device 0), 1 (device 1) and 2 (device 2) are in the match, player 3 (device 3) is not.
class ShotSession : public GameMpManager {
public:
    // A hosting session plays as player 0 and a client as player 2. Each player's id equals its
    // device number, so the tests can use one number for both the shooter's id and the device a
    // message came from.
    explicit ShotSession(bool hosting) {
        m_transport = std::make_unique<Comms>(hosting);
        m_myPlayerId = hosting ? 0 : 2;
        for (int32_t player = 0; player < 4; ++player) {
            AddPlayerDetails("p", player, player, nullptr);
            if (player != 3) {
                SetPlayerStatusActive(player);
            }
        }
        // The box reaches 200 units from the centre on each axis. The usual origin (10, 20, 30)
        // lies inside it, while z = 500 in the out-of-level test does not.
        SetWorldBox({{-200, -200, -200}, {200, 200, 200}});
    }
};

class ShotReplicationTest : public tests::ProjectileWorldTest {
protected:
    static constexpr int32_t kGun = 900;
    static constexpr int32_t kNpcGun = 901;
    static constexpr int32_t kKindShot = 804;

    void SetUp() override {
        ProjectileWorldTest::SetUp();
        // The library must be on the level before pool references are added, because the
        // references name templates in that library. The weapon records in turn name the two
        // projectile templates, so all four ids have to be in the same library.
        CObjectLibraryWriter writer;
        writer.AddTemplate(kShot).Add(Bullet(), true);
        // This projectile differs from the plain bullet only in its Kind flag, so any difference
        // in how the two are relayed comes from that flag.
        CComponentProjectile kind = Bullet();
        kind.Kind = true;
        writer.AddTemplate(kKindShot).Add(kind, true);
        CComponentWeapon gun;
        gun.Range = 500.0f;
        gun.Damage = 10.0f;
        CContainerMultiFire mode;
        mode.ProjectileTemplate = kShot;
        CContainerMultiFire second;
        second.ProjectileTemplate = kKindShot;
        // The fire mode passed to a shot indexes this list: mode 0 launches kShot and mode 1
        // launches kKindShot.
        gun.FireModes = {mode, second};
        writer.AddTemplate(kGun).Add(gun, true);
        // An NPC weapon has no list of fire modes; projectile and range stand directly in its
        // record. The range of 80 differs from the gun's 500, so an aim point shows which record
        // was used.
        CComponentNPCWeapon npcGun;
        npcGun.projectileTemplate = kShot;
        npcGun.range = 80.0f;
        writer.AddTemplate(kNpcGun).Add(npcGun, true);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
        // InFlight finds shots by walking these two pools, so a projectile template that is not
        // pooled here would go unseen by the tests.
        level.AddObjectPoolRef(kShot);
        level.AddObjectPoolRef(kKindShot);
    }
    // A player's object in the session, active and alive.
    CGameObject& Join(GameMpManager& session, int32_t player) {
        // The session keeps the address of this object, which is what lets a test compare a
        // projectile's shooter or homing target with the object returned here. The object and the
        // player slot have separate active flags, and both are set.
        CGameObject& object = MakeObject();
        object.SetActive(true);
        session.GetPlayer(player).gameObject = &object;
        session.GetPlayer(player).active = true;
        return object;
    }
    // Writes a long fire message without sending it, so that a test can alter bytes before
    // handling it. The second vector is a point, not a direction: from (10, 20, 30) to (10, 120,
    // 30) the shot flies straight along Y. Target kind 3 with id 255 stands for a shot without a
    // target.
    static Bytes Shot(const GameMpManager& writer, const CGameObject* shooter, int32_t mode, int32_t targetKind,
                      int32_t targetId, int32_t time) {
        Bytes message;
        writer.MP_WriteFireMessage(message, {10, 20, 30}, {10, 120, 30}, kGun, shooter, mode, false, 0, 0.0f, 0,
                                   targetKind, targetId, time);
        return message;
    }
    std::vector<CProjectileComponent*> InFlight() const {
        std::vector<CProjectileComponent*> flying;
        // Results are ordered by template first and then by pool slot, not by launch time. Tests
        // that index the list depend on this order.
        for (int32_t templateId : {kShot, kKindShot}) {
            const CGameObjectPool* pool = level.FindObjectPool(templateId);
            // A template without a pool makes the loop run zero times instead of dereferencing
            // null.
            for (int32_t i = 0; pool != nullptr && i < pool->GetCapacity(); ++i) {
                CGameObject* object = pool->GetObject(i);
                auto* shot = static_cast<CProjectileComponent*>(object->GetComponent(COMPONENT_PROJECTILE));
                // Both conditions are needed: the pool must have handed the object out, and its
                // projectile must still be running.
                if (object->IsTakenFromPool() && shot->IsActive()) {
                    flying.push_back(shot);
                }
            }
        }
        return flying;
    }
};

TEST_F(ShotReplicationTest, AClientLaunchesItsOwnCopyOfTheHostsShot) {
    ShotSession client(false);
    client.AddWeaponType(kGun);
    CGameObject& shooter = Join(client, 0);
    // The last argument of HandleFireMessage below is the sender's device, here 0, the host.
    // Shooter 0 belongs to that device, so the shot is accepted.
    const Bytes message = Shot(client, &shooter, 0, 3, 255, client.GetMatchTime());
    ASSERT_TRUE(client.HandleFireMessage(message.data(), message.size(), 0));
    const std::vector<CProjectileComponent*> flying = InFlight();
    ASSERT_EQ(flying.size(), 1u);
    EXPECT_EQ(flying[0]->GetShooter(), &shooter);
    EXPECT_EQ(flying[0]->GetWeaponId(), kGun);
    EXPECT_NEAR(flying[0]->GetAimPoint().Y, 20.0f + 500.0f, 0.1f) << "along the direction for the weapon's range";
    EXPECT_NEAR(flying[0]->GetAimPoint().X, 10.0f, 0.1f);
    EXPECT_TRUE(client.GetBroadcastPacket().empty()) << "a client passes nothing on";
    for (int32_t player = 0; player < 4; ++player) {
        EXPECT_TRUE(client.GetPlayerPacket(player).empty());
    }
}

TEST_F(ShotReplicationTest, TheHostRelaysAClientsShotToEveryOtherDeviceWithoutItsTarget) {
    ShotSession host(true);
    host.AddWeaponType(kGun);
    Join(host, 0);
    CGameObject& shooter = Join(host, 1);
    CGameObject& target = Join(host, 2);
    // A time 40 before the present lets the last check tell a preserved time from one stamped anew
    // by the host.
    const int32_t time = host.GetMatchTime() - 40;
    const Bytes message = Shot(host, &shooter, 0, GameMpManager::NET_PLAYER, 2, time);
    ASSERT_EQ(message.size(), 24u) << "the target's two bytes ride along";
    ASSERT_TRUE(host.HandleFireMessage(message.data(), message.size(), 1));
    ASSERT_EQ(InFlight().size(), 1u);
    // The target travelled as kind and id 2, and the host resolved it to its own object for player
    // 2.
    EXPECT_EQ(InFlight()[0]->GetHomingTarget(), &target);

    // The expected relay is the received message without its two trailing target bytes. Byte 2
    // holds the length and so drops from 24 to 22; byte 21, the last one before the target pair,
    // is cleared as well.
    Bytes relayed(message.begin(), message.begin() + 22);
    relayed[2] = 22;
    relayed[21] = 0;
    for (int32_t player : {0, 2}) {
        EXPECT_EQ(host.GetPlayerPacket(player), relayed) << "player " << player << ", the host's own included";
    }
    EXPECT_TRUE(host.GetPlayerPacket(1).empty()) << "not back to the sender's device";
    EXPECT_TRUE(host.GetPlayerPacket(3).empty()) << "not to a player out of the match";
    // If the packet decodes to no shot, at(0) throws and the test fails instead of reading past
    // the end. Target kind 3 confirms that the copy names no target.
    const DecodedShot copy = tests::DecodeShots(host, host.GetPlayerPacket(2)).at(0);
    EXPECT_EQ(copy.shooterId, 1);
    EXPECT_EQ(copy.targetKind, 3);
    EXPECT_EQ(copy.time, time) << "with the shot's own time";
}

TEST_F(ShotReplicationTest, AShotWithTheKindByteTravelsOnAsTheShortMessage) {
    ShotSession host(true);
    host.AddWeaponType(kGun);
    Join(host, 0);
    CGameObject& shooter = Join(host, 1);
    Join(host, 2);
    // Mode 1 selects the projectile with the Kind flag. The host still receives the long message;
    // only what it passes on becomes short.
    const Bytes message = Shot(host, &shooter, 1, 3, 255, host.GetMatchTime());
    ASSERT_TRUE(host.HandleFireMessage(message.data(), message.size(), 1));
    // The short form is just two bytes, the message number and shooter id 1. It carries no origin,
    // direction, weapon or time, so a receiver has to find those itself.
    EXPECT_EQ(host.GetPlayerPacket(2), (Bytes{GameMpManager::kMessageShortFire, 1}));
    EXPECT_TRUE(host.GetPlayerPacket(0).empty()) << "the host launched its copy already";
    EXPECT_TRUE(host.GetPlayerPacket(1).empty());
}

TEST_F(ShotReplicationTest, ShotsFromOutsideTheLevelAreNeitherSentNorLaunchedNorRelayed) {
    ShotSession host(true);
    host.AddWeaponType(kGun);
    CGameObject& shooter = Join(host, 0);
    Join(host, 1);
    // The origin's z of 500 exceeds the box limit of 200, so the packet for player 1 stays empty
    // although that player is in the match.
    host.MP_SendFireMessage({0, 0, 500}, {0, 100, 500}, kGun, &shooter, 0, false, 0, 0.0f, 0, 3, 255, -1, -1);
    EXPECT_TRUE(host.GetPlayerPacket(1).empty()) << "an origin outside the box is not sent";

    // Every origin of a box this far out lies more than 512 units from the world's origin.
    ShotSession far(true);
    // Even the nearest corner, (1000, 1000, 1000), is about 1732 units from the world's origin.
    far.SetWorldBox({{1000, 1000, 1000}, {1100, 1100, 1100}});
    far.AddWeaponType(kGun);
    CGameObject& farShooter = Join(far, 1);
    Join(far, 2);
    Bytes message;
    // The message is written directly, without MP_SendFireMessage, so the refusal seen below is
    // the receiver's own and not the sender's.
    far.MP_WriteFireMessage(message, {1050, 1050, 1050}, {1050, 1150, 1050}, kGun, &farShooter, 0, false, 0, 0.0f, 0, 3,
                            255, -1);
    EXPECT_FALSE(far.HandleFireMessage(message.data(), message.size(), 1));
    EXPECT_TRUE(InFlight().empty());
    EXPECT_TRUE(far.GetPlayerPacket(2).empty()) << "an ignored shot is not relayed";
}

TEST_F(ShotReplicationTest, APastShotCatchesUpAndAFutureOneDoesNot) {
    ShotSession client(false);
    client.AddWeaponType(kGun);
    CGameObject& shooter = Join(client, 0);
    // The time is read once so that both messages are measured from the same moment.
    const int32_t now = client.GetMatchTime();
    const Bytes past = Shot(client, &shooter, 0, 3, 255, now - 120);
    const Bytes future = Shot(client, &shooter, 0, 3, 255, now + 5000);
    ASSERT_TRUE(client.HandleFireMessage(past.data(), past.size(), 0));
    ASSERT_TRUE(client.HandleFireMessage(future.data(), future.size(), 0));
    // Both shots use the same template, so their order here is that of the pool slots: the past
    // shot, handled first, comes first.
    const std::vector<CProjectileComponent*> flying = InFlight();
    ASSERT_EQ(flying.size(), 2u);
    EXPECT_GE(flying[0]->GetCatchUpTime(), 120);
    // Match time that passes between reading the clock and handling the message adds to the 120,
    // so the check allows a further 1000 instead of demanding an exact value.
    EXPECT_LT(flying[0]->GetCatchUpTime(), 1120);
    EXPECT_EQ(flying[1]->GetCatchUpTime(), 0) << "a negative elapsed time launches without catch-up";
}

TEST_F(ShotReplicationTest, ShotsOfUnknownOrDeadShootersAndBrokenMessagesAreDropped) {
    ShotSession client(false);
    client.AddWeaponType(kGun);
    CGameObject& shooter = Join(client, 0);
    // One buffer serves all cases: each step spoils one thing and the next restores it. The
    // accepted call at the end shows that the buffer was otherwise valid, so each refusal was due
    // to the spoiled part alone.
    Bytes message = Shot(client, &shooter, 0, 3, 255, -1);
    // Byte 7 holds the shooter's id.
    message[7] = 40;
    EXPECT_FALSE(client.HandleFireMessage(message.data(), message.size(), 0)) << "id 40 names no shooter";
    message[7] = 5;
    EXPECT_FALSE(client.HandleFireMessage(message.data(), message.size(), 0)) << "a slot without an object";
    message[7] = 0;
    shooter.SetActive(false);
    EXPECT_FALSE(client.HandleFireMessage(message.data(), message.size(), 0)) << "an inactive shooter";
    shooter.SetActive(true);
    // Byte 2 claims 24 bytes, the length of a message with a target, while this one has no target
    // and is 22 bytes long.
    message[2] = 24;
    EXPECT_FALSE(client.HandleFireMessage(message.data(), message.size(), 0)) << "a length its flags do not give";
    message[2] = 22;
    EXPECT_FALSE(client.HandleFireMessage(message.data(), 21, 0)) << "cut short";
    // Byte 20 is an index into the list filled by AddWeaponType, not the weapon's template id.
    // With one weapon registered, only index 0 is valid.
    message[20] = 7;
    EXPECT_FALSE(client.HandleFireMessage(message.data(), message.size(), 0)) << "a weapon index past the list";
    EXPECT_TRUE(InFlight().empty());
    message[20] = 0;
    EXPECT_TRUE(client.HandleFireMessage(message.data(), message.size(), 0));
}

TEST_F(ShotReplicationTest, AnNpcShotLaunchesWithItsWeaponsRange) {
    ShotSession client(false);
    client.AddWeaponType(kNpcGun);
    CGameObject& npc = MakeObject();
    npc.SetActive(true);
    npc.AddComponent(new CTargetableComponent(&npc));
    client.AddNPCToList(&npc);
    Bytes message;
    client.MP_WriteFireMessage(message, {0, 0, 0}, {0, 0, 10}, kNpcGun, &npc, 0, false, 0, 0.0f, 0, 3, 255, -1);
    // Players and NPCs share the shooter byte. NPC ids start at kFirstNpcId, which the first NPC
    // listed receives.
    ASSERT_EQ(message[7], GameMpManager::kFirstNpcId);
    ASSERT_TRUE(client.HandleFireMessage(message.data(), message.size(), 0));
    ASSERT_EQ(InFlight().size(), 1u);
    // The message aims at z = 10, but only the direction counts: the aim point is pushed out to
    // the weapon's range, 0 + 80.
    EXPECT_NEAR(InFlight()[0]->GetAimPoint().Z, 80.0f, 0.1f);
    EXPECT_EQ(InFlight()[0]->GetShooter(), &npc);
}

TEST_F(ShotReplicationTest, AShortShotLeavesFromThePlayersCurrentWeapon) {
    ShotSession client(false);
    CGameObject& shooter = Join(client, 0);
    auto* remote = new RemotePlayerComponent(&shooter);
    shooter.AddComponent(remote);
    // The message names only shooter 0. Its weapon is looked up in the shooter's
    // RemotePlayerComponent, which is why this session needs no AddWeaponType call.
    const Bytes message = {GameMpManager::kMessageShortFire, 0};
    EXPECT_FALSE(client.HandleShortFireMessage(message.data(), message.size())) << "no weapon in its hands";
    remote->SetCurrentWeaponId(kGun);
    ASSERT_TRUE(client.HandleShortFireMessage(message.data(), message.size()));
    ASSERT_EQ(InFlight().size(), 1u);
    EXPECT_EQ(InFlight()[0]->GetWeaponId(), kGun);
    EXPECT_FALSE(client.HandleShortFireMessage(message.data(), 1)) << "cut short";
}

// Over a loopback link: the client's shot reaches the host, which launches its copy, and the host's damage report
// for the client's player reaches the client, whose player takes it.
TEST_F(ShotReplicationTest, AClientsShotIsSeenOnTheHostAndTheHostsDamageReachesTheClient) {
    auto toClient = std::make_shared<tests::LoopbackWire>();
    auto toHost = std::make_shared<tests::LoopbackWire>();
    // Each wire is named after its receiving end, so the two sessions take the same pair in
    // opposite order.
    tests::LoopbackSession host(true, toClient, toHost);
    tests::LoopbackSession client(false, toHost, toClient);
    for (GameMpManager* session : {static_cast<GameMpManager*>(&host), static_cast<GameMpManager*>(&client)}) {
        session->SetWorldBox({{-200, -200, -200}, {200, 200, 200}});
        // The weapon lists must match on both ends, since a fire message carries the weapon's
        // index in the list.
        session->AddWeaponType(kGun);
    }
    // The host has its own object for player 1, distinct from the client's. Finding this one as
    // the shooter proves that the id in the message was resolved on the host.
    CGameObject& hostsView = Join(host, 1);
    Join(host, 0);
    CHealthComponent& clientsPlayer = MakeHealthy(HealthData());
    client.GetPlayer(1).gameObject = clientsPlayer.GetOwner();
    client.GetPlayer(0).gameObject = &MakeObject();

    client.MP_SendFireMessage({1, 2, 3}, {1, 50, 3}, kGun, clientsPlayer.GetOwner(), 0, false, 0, 0.0f, 0, 3, 255, -1,
                              -1);
    // The shot is only queued until this call sends it. The host then has to take the packet off
    // the wire before it can handle the messages in it.
    client.MP_SendCommandsMessage();
    host.UpdateTransport();
    host.HandleincomingMessages();
    const std::vector<CProjectileComponent*> flying = InFlight();
    // Both sessions work on the same level and pools. The single projectile is therefore the
    // host's copy; sending the shot launched nothing on the client's side.
    ASSERT_EQ(flying.size(), 1u) << "the host launched its copy";
    EXPECT_EQ(flying[0]->GetShooter(), &hostsView);

    TDamageInfo damage;
    damage.amount = 12.0f;
    damage.kind = 2;
    damage.source = host.GetPlayer(0).gameObject;
    host.MP_SendDamageMessage(&hostsView, damage, {});
    // Without this call the damage message would stay queued on the host. The client's player
    // starts with 100 health, so 12 damage leaves 88.
    host.MP_ServerSendForwardedMessages();
    client.UpdateTransport();
    client.HandleincomingMessages();
    EXPECT_FLOAT_EQ(clientsPlayer.GetHealth(), 88.0f);

    // A client's shot in another player's name is refused on the host.
    client.ResetOutgoingPacket();
    // The shooter is player 0's object, which belongs to the host's device, while the message
    // comes from the client. The first shot is still flying, so a count that stays at 1 means no
    // second launch.
    client.MP_SendFireMessage({1, 2, 3}, {1, 50, 3}, kGun, client.GetPlayer(0).gameObject, 0, false, 0, 0.0f, 0, 3, 255,
                              -1, -1);
    client.MP_SendCommandsMessage();
    host.UpdateTransport();
    host.HandleincomingMessages();
    EXPECT_EQ(InFlight().size(), 1u);
}

} // namespace
