// A fight between a host and two clients on real loopback sockets, on a stepped clock: the shooter's shot (24) is
// launched on the host, the host turns the hit on the other client's player into damage (21 to the victim's device,
// 22 to the shooter's), decides the kill (29), which reaches every kill feed and score, and the victim's respawn
// request (32) brings it back where the host chose (31) on the host and on the other client.
#include "Level/CSpawnPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Multiplayer/SendThread.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"

#include "platform/app/NSBundle.h"
#include "tests/src/Level/NullLevelUi.h"
#include "tests/src/Multiplayer/DeathMessageDecoder.h"
#include "tests/src/Multiplayer/FreeUdpPort.h"
#include "tests/src/Multiplayer/PeerSession.h"
#include "tests/src/Multiplayer/PeerSteps.h"
#include "tests/src/Multiplayer/ScriptedLink.h"
#include "tests/src/Player/ProjectileTestWorld.h"
#include "tests/support/EngineLogCapture.h"
#include "tests/support/Eventually.h"
#include "tools/data/LanConfigWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using tests::PeerSession;
using vantor::core::vector3df;
constexpr int32_t kCombatFrameMs = 66;
constexpr int32_t kCombatGun = 930;
constexpr int32_t kCombatKillGain = 10;
constexpr int32_t kCombatFirstBloodGain = 50;
// The players: the host's, the shooter's and the victim's, in joining order.
constexpr int32_t kHostPlayer = 0;
constexpr int32_t kShooter = 1;
constexpr int32_t kVictim = 2;

// The level's interface, keeping the kill feed's entries {killer, victim, weapon} of every device in this process.
class CombatFeedUi : public leveltest::NullLevelUi {
public:
    explicit CombatFeedUi(std::vector<std::vector<int32_t>>& feed) : m_feed(feed) {}
    void AddKillFeedEntry(int32_t killerId, int32_t victimId, int32_t weaponId, int32_t /*sourceKind*/,
                          bool /*headShot*/) override {
        m_feed.push_back({killerId, victimId, weaponId});
    }

private:
    std::vector<std::vector<int32_t>>& m_feed;
};

class CombatSocketTest : public tests::ProjectileWorldTest {
protected:
    void SetUp() override {
        ProjectileWorldTest::SetUp();
        m_previousSandbox = platform::app::NSBundle::sandboxDirectory();
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        const uint16_t port = tests::FreeUdpPort();
        sandbox.Write("Vesk3.app/lan.cfg", tools::LanConfigText(port, {"127.255.255.255:" + std::to_string(port)}));

        CObjectLibraryWriter writer;
        writer.AddTemplate(kShot).Add(Bullet(), true);
        CComponentWeapon gun;
        gun.Range = 500.0f;
        gun.Damage = 10.0f;
        gun.FireModes.resize(1);
        gun.FireModes[0].ProjectileTemplate = kShot;
        writer.AddTemplate(kCombatGun).Add(gun, true);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
        level.AddObjectPoolRef(kShot);
        level.SetUi(std::make_unique<CombatFeedUi>(feed));
        auto* zone = new CZone;
        zone->SetId(31);
        level.GetZoneManager()->AddZone(zone);
        for (const vector3df& at : {vector3df(50.0f, 60.0f, 0.0f), vector3df(-40.0f, 30.0f, 0.0f)}) {
            auto* point = new CSpawnPointObject;
            point->SetId(static_cast<int32_t>(spawnPoints.size()) + 70);
            point->SetPositionKeepZone(at);
            point->SetActive(true);
            zone->AddSpawnPoint(point);
            spawnPoints.push_back(at);
        }
        gains.xp[0] = kCombatKillGain;
        gains.xp[2] = kCombatFirstBloodGain;
    }
    void TearDown() override {
        for (PeerSession* peer : everyone) {
            for (int32_t id = 0; id < 3; ++id) {
                peer->GetPlayer(id).gameObject = nullptr;
            }
        }
        platform::app::NSBundle::setSandboxDirectory(m_previousSandbox);
        ProjectileWorldTest::TearDown();
    }

    bool Steps(const std::function<void(PeerSession&)>& step, const std::function<bool()>& condition) {
        return tests::StepPeers(everyone, clock, kCombatFrameMs, step, condition);
    }
    bool Pump(const std::function<bool()>& condition) {
        return tests::PumpPeers(everyone, clock, kCombatFrameMs, condition);
    }
    // Match frames of every peer (the action runs once, in its peer's first frame) until the condition holds.
    bool RunFrames(const std::function<bool()>& condition, PeerSession* actor = nullptr,
                   std::function<void(PeerSession&)> action = nullptr) {
        return Steps(
            [&](PeerSession& peer) {
                peer.RunGameFrame([&](PeerSession& session) {
                    if (&session == actor && action) {
                        action(session);
                        action = nullptr;
                    }
                });
            },
            condition);
    }
    bool Join(PeerSession& client) {
        const int32_t before = host.GetComms()->GetConnectedDevicesCount();
        return Pump([&] { return client.GetLobbyList().GetPlayersCount() > 0; }) && client.JoinListedGame(0) &&
               Pump([&] { return host.GetComms()->GetConnectedDevicesCount() > before; });
    }
    // Each device's objects of the three players: its own plain, the others' avatars with a remote-player
    // behaviour; the host's avatar of the victim takes damage.
    void PlaceAvatars() {
        for (PeerSession* peer : everyone) {
            peer->SetWorldBox({{-200, -200, -200}, {200, 200, 200}});
            peer->AddWeaponType(kCombatGun);
            peer->LoadXpGainTable(&gains);
            peer->SetMatchRunning(true);
            for (int32_t id = 0; id < 3; ++id) {
                CGameObject* object =
                    peer == &host && id == kVictim ? MakeHealthy(HealthData()).GetOwner() : &MakeObject();
                object->SetActive(true);
                object->SetPositionKeepZone({static_cast<float>(id), 2.0f, 3.0f});
                if (id != peer->GetMyPlayerId()) {
                    object->AddComponent(new RemotePlayerComponent(object));
                }
                MpPlayer& player = peer->GetPlayer(id);
                player.active = true;
                player.gameObject = object;
            }
        }
    }
    // The projectiles taken from the pool, by shooter.
    std::vector<const CGameObject*> Shooters() const {
        std::vector<const CGameObject*> shooters;
        const CGameObjectPool* pool = level.FindObjectPool(kShot);
        for (int32_t i = 0; pool != nullptr && i < pool->GetCapacity(); ++i) {
            CGameObject* object = pool->GetObject(i);
            const auto* shot = static_cast<const CProjectileComponent*>(object->GetComponent(COMPONENT_PROJECTILE));
            if (object->IsTakenFromPool() && shot->IsActive()) {
                shooters.push_back(shot->GetShooter());
            }
        }
        return shooters;
    }
    static TDamageInfo Hit(CGameObject* source, float amount) {
        TDamageInfo damage;
        damage.amount = amount;
        damage.kind = 2;
        damage.weaponId = kCombatGun;
        damage.source = source;
        damage.shotDirection = {0.0f, 1.0f, 0.0f};
        return damage;
    }

    tests::SteppedClock clock;
    COnlineHub hub;
    CComponentMPXPGain gains;
    std::vector<std::vector<int32_t>> feed;
    std::vector<vector3df> spawnPoints;
    PeerSession shooter{"first", 0};
    PeerSession victim{"second", 0};
    // Made last: the health components of this process report to the host.
    PeerSession host{"host", 0};
    std::vector<PeerSession*> everyone = {&host, &shooter, &victim};

private:
    std::string m_previousSandbox;
};

TEST_F(CombatSocketTest, AClientsShotBecomesTheHostsKillAndTheVictimRespawnsWhereTheHostChose) {
    ASSERT_TRUE(host.Host());
    ASSERT_TRUE(shooter.Search());
    ASSERT_TRUE(victim.Search());
    ASSERT_TRUE(Join(shooter));
    tests::EngineLogCapture joinLog;
    ASSERT_TRUE(Join(victim)) << joinLog.lines;
    host.StartGame();
    for (int32_t player = kShooter; player <= kVictim; ++player) {
        host.MP_ServerSendStartLoading(host.GetDeviceIndexForPlayer(player));
    }
    ASSERT_TRUE(Pump([&] { return shooter.IsStartLoadingReceived() && victim.IsStartLoadingReceived(); }));
    ASSERT_EQ(shooter.GetMyPlayerId(), kShooter);
    ASSERT_EQ(victim.GetMyPlayerId(), kVictim);
    host.ActivateAllPlayers();
    PlaceAvatars();
    CGameObject* hostsVictim = host.GetPlayer(kVictim).gameObject;
    auto& victimsHealth = *static_cast<CHealthComponent*>(hostsVictim->GetComponent(COMPONENT_HEALTH));

    // The shooter fires: the host launches its copy of the shot from its avatar of the shooter.
    ASSERT_TRUE(RunFrames(
        [&] {
            const std::vector<const CGameObject*> shooters = Shooters();
            return std::find(shooters.begin(), shooters.end(), host.GetPlayer(kShooter).gameObject) != shooters.end();
        },
        &shooter,
        [](PeerSession& session) {
            session.MP_SendFireMessage({1, 2, 3}, {1, 50, 3}, kCombatGun, session.GetPlayer(kShooter).gameObject, 0,
                                       false, 0, 0.0f, 0, 3, 255, -1, -1);
            // The shooter's own copy hitting the other client's player decides nothing.
            TDamageInfo hit;
            hit.amount = 60.0f;
            hit.kind = 2;
            hit.source = session.GetPlayer(kShooter).gameObject;
            session.MP_BulletHit(session.GetPlayer(kVictim).gameObject, hit);
            EXPECT_TRUE(tests::MessagesOfType(session.GetBroadcastPacket(), GameMpManager::kMessagePlayerHit).empty());
        }));

    // The host's copy hits the victim: its damage goes to the victim's device (21) and the shooter's (22).
    std::vector<uint8_t> toVictim;
    std::vector<uint8_t> toShooter;
    ASSERT_TRUE(RunFrames([] { return true; }, &host,
                          [&](PeerSession& session) {
                              session.MP_BulletHit(hostsVictim, Hit(session.GetPlayer(kShooter).gameObject, 60.0f));
                              toVictim = session.GetPlayerPacket(kVictim);
                              toShooter = session.GetPlayerPacket(kShooter);
                          }));
    EXPECT_FLOAT_EQ(victimsHealth.GetHealth(), 40.0f);
    const std::vector<std::vector<uint8_t>> damage =
        tests::MessagesOfType(toVictim, GameMpManager::kMessagePlayerDamage);
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0][1], kShooter);
    EXPECT_EQ(damage[0][2], kVictim);
    EXPECT_EQ(damage[0][4], 60);
    EXPECT_EQ(tests::MessagesOfType(toShooter, GameMpManager::kMessageDamageSeen),
              (std::vector<std::vector<uint8_t>>{{GameMpManager::kMessageDamageSeen, kShooter, kVictim, 0}}));

    // The second hit kills: every device's kill feed shows it and every device scores it alike.
    ASSERT_TRUE(RunFrames([&] { return shooter.GetPlayer(kVictim).dead && victim.GetPlayer(kVictim).dead; }, &host,
                          [&](PeerSession& session) {
                              session.MP_BulletHit(hostsVictim, Hit(session.GetPlayer(kShooter).gameObject, 60.0f));
                          }));
    EXPECT_EQ(feed, (std::vector<std::vector<int32_t>>(3, {kShooter, kVictim, kCombatGun})))
        << "the host's, then each client's";
    for (PeerSession* peer : everyone) {
        SCOPED_TRACE(peer->GetMyPlayerId());
        EXPECT_TRUE(peer->GetPlayer(kVictim).dead);
        EXPECT_EQ(peer->GetPlayer(kVictim).deaths, 1);
        EXPECT_EQ(peer->GetPlayer(kShooter).kills, 1);
        EXPECT_EQ(peer->GetPlayer(kShooter).GetMatchPoints(), kCombatKillGain + kCombatFirstBloodGain);
        EXPECT_EQ(peer->GetPlayer(kHostPlayer).kills, 0);
    }

    // The victim asks to respawn: the host picks the point, and its avatar and the shooter's are placed there.
    ASSERT_TRUE(RunFrames([&] { return !victim.GetPlayer(kVictim).dead && !shooter.GetPlayer(kVictim).dead; }, &victim,
                          [](PeerSession& session) { session.MP_ClientAddRequestRespawnMessage(kVictim); }));
    const vector3df chosen = hostsVictim->GetPosition();
    EXPECT_TRUE(std::find(spawnPoints.begin(), spawnPoints.end(), chosen) != spawnPoints.end())
        << chosen.X << ", " << chosen.Y;
    EXPECT_EQ(shooter.GetPlayer(kVictim).gameObject->GetPosition(), chosen);
    EXPECT_FALSE(host.GetPlayer(kVictim).dead);

    // The host's avatar of the victim stands there alive at full health, and the host's hits count on it again.
    EXPECT_FALSE(hostsVictim->IsDead());
    EXPECT_FLOAT_EQ(victimsHealth.GetHealth(), 100.0f);
    ASSERT_TRUE(RunFrames([] { return true; }, &host, [&](PeerSession& session) {
        session.MP_BulletHit(hostsVictim, Hit(session.GetPlayer(kShooter).gameObject, 60.0f));
    }));
    EXPECT_FLOAT_EQ(victimsHealth.GetHealth(), 40.0f);
}

} // namespace
