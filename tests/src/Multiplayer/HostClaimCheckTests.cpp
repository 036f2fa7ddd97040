// The host against a client that forges its claims: hits on players (109) and on NPCs (108), crushes (146),
// run-overs (155) and knock-downs (44) that the sender's player could not have made are refused with a log line
// (one a second per sender and type) and change nobody's health, state or score; the same messages in their
// honest form still count.
#include "DeathMessageDecoder.h"
#include "LoopbackSession.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/CRemoteMechComponent.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentMPLoadout.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Player/CHealthComponent.h"
#include "tests/src/Multiplayer/ScriptedLink.h"
#include "tests/src/Player/HealthTestWorld.h"
#include "tests/support/EngineLogCapture.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

// Its own namespace: the suite's files share names in a unity build.
namespace hostclaimcheck {
namespace {

using tests::LoopbackSession;
using Bytes = std::vector<uint8_t>;
using vantor::core::vector3df;

constexpr int32_t kHostPlayer = 0;
constexpr int32_t kSender = 1;
constexpr int32_t kOtherPlayer = 2;
// The sender's pistol (20 a hit, 200 units, a tenth of a second between shots) and a rifle it does not hold.
constexpr int32_t kPistol = 930;
constexpr int32_t kRifle = 931;
constexpr float kPistolDamage = 20.0f;

Bytes HitClaim(uint8_t target, uint8_t amount, int32_t weapon) {
    Bytes message = {GameMpManager::kMessagePlayerHit, target, amount, 2 << 4, 0, 0, 0, 0, 0, 0, 0, 0};
    message_words::PutWord(message.data() + 8, static_cast<uint32_t>(weapon));
    return message;
}

Bytes RunOverClaim(uint8_t driver, uint8_t victim, float damage) {
    Bytes message = {GameMpManager::kMessageRunOverDamage, driver, victim, 0, 0, 0, 0};
    message_words::PutFloat(message.data() + 3, damage);
    return message;
}

// A shot of the sender's player (24, 22 bytes: length 00 16, time 0, shooter, origin and direction, the weapon's
// index in the level's weapon types, no flags), as its device sends it before the hits it claims.
Bytes ShotOf(uint8_t shooter, uint8_t weaponIndex) {
    return {24, 0x00, 0x16, 0, 0, 0, 0, shooter, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, weaponIndex, 0};
}
// The index of each weapon in the host's weapon types.
constexpr uint8_t kPistolIndex = 0;
constexpr uint8_t kRifleIndex = 1;
const Bytes kPistolShot = ShotOf(kSender, kPistolIndex);

CComponentWeapon Weapon(float damage, float range, int32_t intervalMs) {
    CComponentWeapon data;
    data.PelletCount = 1;
    data.Damage = damage;
    data.Range = range;
    CContainerMultiFire mode;
    mode.FireInterval = intervalMs;
    data.FireModes = {mode};
    return data;
}

class HostClaimCheckTest : public tests::HealthWorldTest {
protected:
    void SetUp() override {
        HealthWorldTest::SetUp();
        CObjectLibraryWriter writer;
        writer.AddTemplate(kPistol).Add(Weapon(kPistolDamage, 200.0f, 100), true);
        writer.AddTemplate(kRifle).Add(Weapon(kPistolDamage, 400.0f, 100), true);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
        host.SetManagerData(GameMpManager::kLoadoutTemplate, CComponentMPLoadout::kTypeId, &rules);
        for (LoopbackSession* device : {&host, &client}) {
            device->AddWeaponType(kPistol);
            device->AddWeaponType(kRifle);
        }
        for (LoopbackSession* device : {&host, &client}) {
            device->GetComms()->SetConnectionType(Comms::kConnectionWiFi);
            device->SetMatchRunning(true);
            for (int32_t id = 0; id < 3; ++id) {
                MpPlayer& player = device->GetPlayer(id);
                player.active = true;
                player.team = id == kSender ? 2 : 1;
            }
        }
        for (int32_t id = 0; id < 3; ++id) {
            CHealthComponent& health = MakeHealthy(HealthData());
            health.GetOwner()->SetActive(true);
            health.GetOwner()->SetPosition({10.0f * static_cast<float>(id), 0.0f, 0.0f});
            host.GetPlayer(id).gameObject = health.GetOwner();
            client.GetPlayer(id).gameObject = &MakeObject();
        }
        auto* loadout = new CMPLoadoutComponent(Avatar(kSender));
        loadout->ApplyLoadout(std::array<int32_t, 5>{kPistol, -1, -1, -1, -1});
        Avatar(kSender)->AddComponent(loadout);
    }
    void TearDown() override {
        for (LoopbackSession* device : {&host, &client}) {
            for (int32_t id = 0; id < 3; ++id) {
                device->GetPlayer(id).gameObject = nullptr;
            }
        }
        level.SetObjectManager(level.GetObjectLibrary());
        library.reset();
        HealthWorldTest::TearDown();
    }
    CGameObject* Avatar(int32_t id) { return host.GetPlayer(id).gameObject; }
    // A mech on the host piloted by the sender, at the point.
    CGameObject& SendersMech(const vector3df& at) {
        CGameObject& mech = MakeObject();
        mech.SetPosition(at);
        auto* seat = new CRemoteMechComponent(&mech);
        mech.AddComponent(seat);
        host.AddMech(&mech);
        seat->SetPilot(kSender);
        return mech;
    }
    // The sender's frame: the messages go out over the link and the host handles them.
    void Send(const std::vector<Bytes>& messages) {
        for (const Bytes& message : messages) {
            client.AppendToPacket(message.data(), message.size());
        }
        client.MP_SendCommandsMessage();
        client.ResetOutgoingPacket();
        host.UpdateTransport();
        host.HandleincomingMessages();
    }
    bool NobodyChanged() const {
        for (const MpPlayer& player : host.GetPlayers()) {
            if (player.gameObject != nullptr &&
                (player.gameObject->GetHealth() != 100.0f || player.dead || player.downed || player.GetScore() != 0)) {
                return false;
            }
        }
        return true;
    }

    CComponentMPLoadout rules;
    std::unique_ptr<CGameObjectManager> library;
    std::shared_ptr<tests::LoopbackWire> toClient = std::make_shared<tests::LoopbackWire>();
    std::shared_ptr<tests::LoopbackWire> toHost = std::make_shared<tests::LoopbackWire>();
    // The host is made last: the health components of this process report to it.
    LoopbackSession client{false, toHost, toClient};
    LoopbackSession host{true, toClient, toHost};
};

TEST_F(HostClaimCheckTest, AForgedClaimIsRefusedWithItsLineAndChangesNothing) {
    struct Case {
        const char* what;
        Bytes message;
        const char* line;
        vector3df mechAt;
        vector3df senderAt;
    };
    const vector3df none(-1.0f, -1.0f, -1.0f);
    const vector3df near(10.0f, 0.0f, 0.0f);
    const Case cases[] = {
        {"crush without a mech", {146, kHostPlayer, kSender}, "message 146 (crush) from player 1 refused: the sender is in no mech",
         none, near},
        {"crush from across the map", {146, kHostPlayer, kSender},
         "message 146 (crush) from player 1 refused: the victim is out of the mech's reach", {500.0f, 0.0f, 0.0f}, near},
        {"crush in another's name", {146, kHostPlayer, kOtherPlayer}, "message 146 (crush) names player 2, not the sender's 1",
         {1.0f, 0.0f, 0.0f}, near},
        {"a weapon it does not hold", HitClaim(kHostPlayer, 10, kRifle),
         "message 109 (player hit) from player 1 refused: a weapon the sender does not hold", none, near},
        {"a weapon nobody has", HitClaim(kHostPlayer, 10, 77),
         "message 109 (player hit) from player 1 refused: a weapon the sender does not hold", none, near},
        {"a hit from 500 m", HitClaim(kHostPlayer, 10, kPistol),
         "message 109 (player hit) from player 1 refused: the target is beyond the weapon's range", none,
         {500.0f, 0.0f, 0.0f}},
        {"255 from a weapon of 20", HitClaim(kHostPlayer, 255, kPistol),
         "message 109 (player hit) from player 1 refused: more damage than the weapon deals", none, near},
        {"a hit on another client's player", HitClaim(kOtherPlayer, 10, kPistol),
         "message 109 (player hit) from player 1 refused: the target is neither the host's player nor a mech", none,
         near},
        {"a run-over on foot", RunOverClaim(kSender, kHostPlayer, 10.0f),
         "message 155 (vehicle impact damage) from player 1 refused: the sender drives no vehicle", none, near},
        {"downed naming the host", {44, kHostPlayer},
         "message 44 (player downed) from player 1 refused: names another player than the sender's", none, near},
    };
    tests::SteppedClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A second apart: each refusal has its own line.
        clock.Advance(1000);
        tests::EngineLogCapture log;
        host.ClearMechs();
        if (c.mechAt.X >= 0.0f) {
            SendersMech(c.mechAt);
        }
        Avatar(kSender)->SetPosition(c.senderAt);
        Send({c.message});
        EXPECT_EQ(log.Count(c.line), 1) << log.lines;
        EXPECT_TRUE(NobodyChanged());
        EXPECT_FALSE(host.GetMyMpPlayer()->downed);
    }
    // In an online session the host simulates every shot itself: nobody reports a hit.
    clock.Advance(1000);
    tests::EngineLogCapture log;
    host.GetComms()->SetConnectionType(Comms::kConnectionOnline);
    Avatar(kSender)->SetPosition(near);
    Send({HitClaim(kHostPlayer, 10, kPistol)});
    EXPECT_EQ(log.Count("refused: hits are reported in local sessions only"), 1) << log.lines;
    EXPECT_TRUE(NobodyChanged());
}

// A burst beyond the pistol's rate: of 20 shots and their hits of 1 in one second the host takes the 12 hits that a
// shot every 100 ms (and a quarter second of network delay) allows, and says so once; a second later the pistol
// hits again.
TEST_F(HostClaimCheckTest, HitsBeyondTheWeaponsFireRateAreRefusedWithOneLineASecond) {
    tests::SteppedClock clock;
    tests::EngineLogCapture log;
    const char* line = "message 109 (player hit) from player 1 refused: more hits than the weapon's fire rate allows";
    // Each hit with a shot of its own before it.
    std::vector<Bytes> burst(20, kPistolShot);
    burst.resize(40, HitClaim(kHostPlayer, 1, kPistol));
    Send(burst);
    EXPECT_FLOAT_EQ(Avatar(kHostPlayer)->GetHealth(), 100.0f - 12.0f);
    EXPECT_EQ(log.Count(line), 1) << log.lines;
    clock.Advance(500);
    Send({kPistolShot, HitClaim(kHostPlayer, 1, kPistol)});
    EXPECT_FLOAT_EQ(Avatar(kHostPlayer)->GetHealth(), 88.0f) << "still within the second";
    EXPECT_EQ(log.Count(line), 1) << "refused again, within the second: no new line";
    clock.Advance(600);
    Send({kPistolShot, kPistolShot, kPistolShot, HitClaim(kHostPlayer, 1, kPistol), HitClaim(kHostPlayer, 255, kPistol),
          HitClaim(kHostPlayer, 255, kPistol)});
    EXPECT_FLOAT_EQ(Avatar(kHostPlayer)->GetHealth(), 87.0f);
    EXPECT_EQ(log.Count("refused: more damage than the weapon deals"), 1) << log.lines;
}

// The honest forms: the pistol's full damage from within its range after its shot, a crush by the sender's mech
// at the victim, and the sender's own player knocked down.
TEST_F(HostClaimCheckTest, TheHonestFormsOfTheClaimsStillCount) {
    Avatar(kSender)->SetPosition({150.0f, 0.0f, 0.0f});
    Send({kPistolShot, HitClaim(kHostPlayer, static_cast<uint8_t>(kPistolDamage), kPistol)});
    EXPECT_FLOAT_EQ(Avatar(kHostPlayer)->GetHealth(), 100.0f - kPistolDamage);

    Send({{44, kSender}});
    EXPECT_TRUE(host.GetPlayer(kSender).downed);
    EXPECT_FALSE(host.GetMyMpPlayer()->downed);

    SendersMech({3.0f, 0.0f, 0.0f});
    Send({{146, kHostPlayer, kSender}});
    EXPECT_TRUE(Avatar(kHostPlayer)->IsDead());
}

// Every hit needs a shot of its weapon that the sender's device sent before it, for its own player, at most three
// seconds before, one hit a pellet: without one the hit is refused with its line and hurts nobody.
TEST_F(HostClaimCheckTest, AHitWithoutAShotOfItsWeaponBeforeItIsRefused) {
    struct Case {
        const char* what;
        std::vector<Bytes> shots;
        int32_t msAfterTheShots;
        int hitsThatCount;
    };
    const Case cases[] = {
        {"no shot", {}, 0, 0},
        {"a shot of the rifle", {ShotOf(kSender, kRifleIndex)}, 0, 0},
        {"a shot in another player's name", {ShotOf(kOtherPlayer, kPistolIndex)}, 0, 0},
        {"a shot three seconds before", {kPistolShot}, 3000, 0},
        {"a shot a little under three seconds before", {kPistolShot}, 2990, 1},
        {"one shot, two hits", {kPistolShot}, 0, 1},
        {"two shots, two hits", {kPistolShot, kPistolShot}, 0, 2},
    };
    tests::SteppedClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Seconds apart: each refusal has its own line, and nothing is left of the last case's shots.
        clock.Advance(5000);
        Avatar(kHostPlayer)->SetHealth(100.0f);
        tests::EngineLogCapture log;
        Send(c.shots);
        clock.Advance(c.msAfterTheShots);
        Send({HitClaim(kHostPlayer, 10, kPistol), HitClaim(kHostPlayer, 10, kPistol)});
        EXPECT_FLOAT_EQ(Avatar(kHostPlayer)->GetHealth(), 100.0f - 10.0f * static_cast<float>(c.hitsThatCount));
        EXPECT_EQ(log.Count("message 109 (player hit) from player 1 refused: no shot of the weapon came before it"),
                  c.hitsThatCount < 2 ? 1 : 0)
            << log.lines;
    }
}

// A co-op client's report of its hit on a networked NPC (108 {NPC id, amount, hit location}) names no weapon: the
// host judges it by the weapon the sender's player holds. A forged report changes the NPC's health by nothing and
// reaches nobody else; an honest one is applied once and passed on to the other players.
TEST_F(HostClaimCheckTest, ANpcHitReportIsJudgedByTheWeaponInTheSendersHands) {
    CHealthComponent& health = MakeHealthy(HealthData());
    CGameObject& npc = *health.GetOwner();
    npc.SetActive(true);
    host.AddNPCToList(&npc);
    client.AddNPCToList(&MakeObject());
    const auto npcId = static_cast<uint8_t>(host.GetNpcNetId(&npc));
    ASSERT_NE(npcId, GameMpManager::kNoNetworkId);
    auto* hands = new RemotePlayerComponent(Avatar(kSender));
    Avatar(kSender)->AddComponent(hands);
    // What the host passed on to the players of the other devices (here its own, whose packet stays home).
    const auto relayed = [&] {
        return tests::MessagesOfType(host.GetPlayerPacket(kHostPlayer), GameMpManager::kMessageNpcHit).size();
    };
    struct Case {
        const char* what;
        int32_t mode;
        int32_t weaponInHand;
        uint8_t amount;
        vector3df npcAt;
        const char* line;
    };
    const vector3df near(20.0f, 0.0f, 0.0f);
    const Case cases[] = {
        {"outside co-op", 0, kPistol, 10, near, "refused: NPC hits are reported in co-op matches only"},
        {"with nothing in hand", 7, -1, 10, near, "refused: the sender holds no weapon"},
        {"from beyond the pistol's range", 7, kPistol, 10, {500.0f, 0.0f, 0.0f},
         "refused: the target is beyond the weapon's range"},
        {"255 from the pistol's 20", 7, kPistol, 255, near, "refused: more damage than the weapon deals"},
    };
    tests::SteppedClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.Advance(1000);
        tests::EngineLogCapture log;
        host.SetGameMode(c.mode);
        client.SetGameMode(c.mode);
        hands->SetCurrentWeaponId(c.weaponInHand);
        npc.SetPosition(c.npcAt);
        Send({{GameMpManager::kMessageNpcHit, npcId, c.amount, 0}});
        EXPECT_EQ(log.Count(std::string("message 108 (NPC hit) from player 1 ") + c.line), 1) << log.lines;
        EXPECT_FLOAT_EQ(npc.GetHealth(), 100.0f);
        EXPECT_EQ(relayed(), 0u);
        host.ResetPlayerPackets();
    }
    // The pistol's full damage from within its range, then a burst beyond its rate, of which the rate's share
    // counts (11 more within the second).
    clock.Advance(1000);
    tests::EngineLogCapture log;
    npc.SetPosition(near);
    hands->SetCurrentWeaponId(kPistol);
    Send({kPistolShot, {GameMpManager::kMessageNpcHit, npcId, 20, 0}});
    EXPECT_FLOAT_EQ(npc.GetHealth(), 80.0f);
    EXPECT_EQ(relayed(), 1u);
    std::vector<Bytes> burst(20, kPistolShot);
    burst.resize(40, Bytes{GameMpManager::kMessageNpcHit, npcId, 1, 0});
    Send(burst);
    EXPECT_FLOAT_EQ(npc.GetHealth(), 80.0f - 11.0f);
    EXPECT_EQ(log.Count("message 108 (NPC hit) from player 1 refused: more hits than the weapon's fire rate allows"), 1)
        << log.lines;
    EXPECT_TRUE(NobodyChanged());
}

} // namespace
} // namespace hostclaimcheck
