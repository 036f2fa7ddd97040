// Knock-downs of the last-standing mode (43 on every device, the attacker's streak scored alike), several in one
// frame (the host's 50), a bleed-out (29 with weapon 0), and hits on networked NPCs: a client's report (108)
// becomes the host's damage, passes on to the other players and ends in one head-shot death credited once.
#include "DeathMessageDecoder.h"
#include "LoopbackSession.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/CRemoteMechComponent.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentMPLoadout.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"
#include "tests/src/Level/NullLevelUi.h"
#include "tests/src/Multiplayer/ScriptedLink.h"
#include "tests/src/Player/HealthTestWorld.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using tests::DecodeDeaths;
using tests::DecodedDeath;
using tests::LoopbackSession;
using tests::MessagesOfType;
using DownBytes = std::vector<uint8_t>;

constexpr int32_t kDownTestGain = 12;
constexpr int32_t kDownTestStreakGain = 7;
constexpr int32_t kDownTestTwoGain = 40;
constexpr int32_t kNpcTestKillGain = 10;

// The level's interface, keeping the kill feed's knock-down and revive lines {other, subject, kind}.
class StateFeedUi : public leveltest::NullLevelUi {
public:
    explicit StateFeedUi(std::vector<std::vector<int32_t>>& feed) : m_feed(feed) {}
    void AddPlayerStateFeedEntry(int32_t otherId, int32_t subjectId, int32_t kind) override {
        m_feed.push_back({otherId, subjectId, kind});
    }

private:
    std::vector<std::vector<int32_t>>& m_feed;
};

class KnockDownAndNpcHitTest : public tests::HealthWorldTest {
protected:
    void SetUp() override {
        HealthWorldTest::SetUp();
        gains.xp[0] = kNpcTestKillGain;
        gains.xp[18] = kDownTestGain;
        gains.xp[20] = kDownTestStreakGain;
        gains.xp[21] = kDownTestTwoGain;
        for (LoopbackSession* device : {&host, &client}) {
            device->LoadXpGainTable(&gains);
            device->SetMatchRunning(true);
            for (int32_t id = 0; id < 3; ++id) {
                MpPlayer& player = device->GetPlayer(id);
                player.active = true;
                player.team = id == 2 ? 2 : 1;
                player.gameObject = &MakeObject();
            }
        }
    }
    void TearDown() override {
        for (LoopbackSession* device : {&host, &client}) {
            for (int32_t id = 0; id < 3; ++id) {
                device->GetPlayer(id).gameObject = nullptr;
            }
        }
        HealthWorldTest::TearDown();
    }
    void SetMode(int32_t mode) {
        host.SetGameMode(mode);
        client.SetGameMode(mode);
    }
    // The host's fatal hit of the victim by the attacker, as its health component reports it.
    void FatalHit(int32_t victim, int32_t attacker) {
        TDamageInfo damage;
        damage.amount = 100.0f;
        damage.source = host.GetPlayer(attacker).gameObject;
        host.MP_ServerObjectKilled(host.GetPlayer(victim).gameObject, damage);
    }
    // One direction's frame: what the sender wrote goes out and the receiver handles it; what was sent.
    static DownBytes Deliver(LoopbackSession& from, LoopbackSession& to) {
        const DownBytes sent = from.GetBroadcastPacket();
        from.MP_SendCommandsMessage();
        from.ResetOutgoingPacket();
        to.UpdateTransport();
        to.HandleincomingMessages();
        return sent;
    }

    CComponentMPXPGain gains;
    std::shared_ptr<tests::LoopbackWire> toClient = std::make_shared<tests::LoopbackWire>();
    std::shared_ptr<tests::LoopbackWire> toHost = std::make_shared<tests::LoopbackWire>();
    // The host is made last: the health components of this process report to it.
    LoopbackSession client{false, toHost, toClient};
    LoopbackSession host{true, toClient, toHost};
};

// The player's avatar holds a rifle of 30 a shot (a tenth of a second between shots, 100 units) while it lives,
// the host's first weapon type.
class RifleInHand {
public:
    static constexpr int32_t kRifle = 932;
    // A shot of the rifle (24, 22 bytes: length 00 16, time 0, the shooter, origin and direction, weapon index 0,
    // no flags), as the shooter's device sends it before the hits it reports.
    static DownBytes Shot(uint8_t shooter) {
        return {24, 0x00, 0x16, 0, 0, 0, 0, shooter, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0, 0};
    }
    RifleInHand(CLevel& level, GameMpManager& host, CGameObject& avatar) : m_level(level) {
        host.AddWeaponType(kRifle);
        avatar.SetActive(true);
        CComponentWeapon rifle;
        rifle.PelletCount = 1;
        rifle.Damage = 30.0f;
        rifle.Range = 100.0f;
        CContainerMultiFire mode;
        mode.FireInterval = 100;
        rifle.FireModes = {mode};
        CObjectLibraryWriter writer;
        writer.AddTemplate(kRifle).Add(rifle, true);
        m_library = writer.BuildManager();
        m_level.SetObjectManager(m_library.get());
        auto* hands = new RemotePlayerComponent(&avatar);
        avatar.AddComponent(hands);
        hands->SetCurrentWeaponId(kRifle);
    }
    ~RifleInHand() { m_level.SetObjectManager(m_level.GetObjectLibrary()); }
    RifleInHand(const RifleInHand&) = delete;
    RifleInHand& operator=(const RifleInHand&) = delete;

private:
    CLevel& m_level;
    std::unique_ptr<CGameObjectManager> m_library;
};

// A fatal hit in mode 2 downs the victim: 43 {victim, attacker, down} and 61, no death; both devices score the
// attacker's first knock-down with entry 18 and its second with 2 x entry 20, and count the victims' knock-downs.
TEST_F(KnockDownAndNpcHitTest, AFatalHitInMode2DownsTheVictimAndScoresTheStreakOnBothDevices) {
    SetMode(2);
    std::vector<std::vector<int32_t>> feed;
    level.SetUi(std::make_unique<StateFeedUi>(feed));
    FatalHit(2, 0);
    const DownBytes sent = Deliver(host, client);
    EXPECT_EQ(feed, (std::vector<std::vector<int32_t>>(2, {0, 2, 1}))) << "the host's line, the client's";
    EXPECT_EQ(MessagesOfType(sent, GameMpManager::kMessagePlayerState), (std::vector<DownBytes>{{43, 2, 0, 1}}));
    EXPECT_EQ(MessagesOfType(sent, GameMpManager::kMessageRemoveMines), (std::vector<DownBytes>{{61, 2}}));
    EXPECT_TRUE(DecodeDeaths(sent).empty()) << "down, not dead";
    FatalHit(1, 0);
    Deliver(host, client);
    for (LoopbackSession* device : {&host, &client}) {
        SCOPED_TRACE(device == &host ? "host" : "client");
        const MpPlayer& attacker = device->GetPlayer(0);
        EXPECT_TRUE(device->GetPlayer(2).downed);
        EXPECT_FALSE(device->GetPlayer(2).dead);
        EXPECT_TRUE(device->GetPlayer(2).knockedDownThisRound);
        EXPECT_EQ(device->GetPlayer(2).mode2Counters[1], 1) << "times knocked down";
        EXPECT_EQ(attacker.knockDownStreak, 2);
        EXPECT_EQ(attacker.bestKnockDownStreak, 2);
        EXPECT_EQ(attacker.knockDownStreaksBegun, 1);
        EXPECT_EQ(attacker.mode2Counters[0], 2) << "knock-downs made";
        EXPECT_EQ(attacker.GetMatchPoints(), kDownTestGain + 2 * kDownTestStreakGain);
    }

    // A downed player's second fatal hit is its death.
    FatalHit(2, 0);
    const std::vector<DecodedDeath> deaths = DecodeDeaths(Deliver(host, client));
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].victimId, 2);
    EXPECT_TRUE(client.GetPlayer(2).dead);
}

// Two knock-downs by one player in one host frame: message 50 of kind 5 with entry 21 and text 1512, once.
TEST_F(KnockDownAndNpcHitTest, TwoKnockDownsInAFrameAreScoredOnceByTheHost) {
    SetMode(2);
    host.UpdateMultiKnockDowns();
    FatalHit(1, 0);
    FatalHit(2, 0);
    host.UpdateMultiKnockDowns();
    host.UpdateMultiKnockDowns();
    const std::vector<DownBytes> scores = MessagesOfType(host.GetBroadcastPacket(), GameMpManager::kMessageScore);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0], (DownBytes{50, 0, 0, 0, 0, kDownTestTwoGain, 0, 0, 0, kDownTestTwoGain, 5, 0, 0, 0x05, 0xE8}));
    Deliver(host, client);
    EXPECT_EQ(client.GetPlayer(0).GetMatchPoints(), host.GetPlayer(0).GetMatchPoints());
}

// Perk 8 with f3 = 50: a kill earns 1.5 times the points while the score grows by the plain gain.
TEST_F(KnockDownAndNpcHitTest, PerkEightScalesTheKillsPointsNotItsScore) {
    CComponentMPLoadout rules;
    rules.values1[3] = 50.0f;
    host.SetManagerData(GameMpManager::kLoadoutTemplate, CComponentMPLoadout::kTypeId, &rules);
    auto* loadout = new CMPLoadoutComponent(host.GetPlayer(0).gameObject);
    loadout->SetPerk(1, 8);
    host.GetPlayer(0).gameObject->AddComponent(loadout);
    FatalHit(2, 0);
    EXPECT_EQ(host.GetPlayer(0).GetMatchPoints(), 15) << "1.5 x 10 (first blood's gain is 0 here)";
    EXPECT_EQ(host.GetPlayer(0).GetScore(), kNpcTestKillGain);
}

// A client's mech crushing a player of the other team: 146 {victim, own id}; the host deals the crush once it finds
// the client's mech at the victim. Team mates are spared, and an attacker outside the table crushes nobody.
TEST_F(KnockDownAndNpcHitTest, ACrushTravelsToTheHostWhichDealsIt) {
    CHealthComponent& victim = MakeHealthy(HealthData());
    victim.GetOwner()->SetActive(true);
    host.GetPlayer(2).gameObject = victim.GetOwner();
    CGameObject& mech = MakeObject();
    mech.SetPosition({2.0f, 0.0f, 0.0f});
    auto* seat = new CRemoteMechComponent(&mech);
    mech.AddComponent(seat);
    host.AddMech(&mech);
    seat->SetPilot(1);
    client.MP_ApplyCrush(client.GetPlayer(0).gameObject, nullptr, -1);
    EXPECT_TRUE(client.GetBroadcastPacket().empty()) << "a team mate";
    client.MP_ApplyCrush(client.GetPlayer(2).gameObject, nullptr, -1);
    EXPECT_EQ(client.GetBroadcastPacket(), (DownBytes{GameMpManager::kMessageCrush, 2, 1}));
    host.MP_ApplyCrush(victim.GetOwner(), nullptr, 40);
    EXPECT_FLOAT_EQ(victim.GetHealth(), 100.0f) << "no such attacker";
    Deliver(client, host);
    EXPECT_TRUE(victim.GetOwner()->IsDead());
    const DownBytes cut = {GameMpManager::kMessageCrush, 2};
    EXPECT_FALSE(host.HandleCrushMessage(cut.data(), cut.size(), 1));
}

// A player knocked down in mode 2 bleeds out on the host only once its time since the knock-down has run out.
TEST_F(KnockDownAndNpcHitTest, AKnockedDownPlayerBleedsOutWhenItsTimeRunsOut) {
    tests::SteppedClock clock;
    clock.Advance(60000);
    SetMode(2);
    CGameObject& avatar = *host.GetPlayer(2).gameObject;
    auto* remote = new RemotePlayerComponent(&avatar);
    avatar.AddComponent(remote);
    FatalHit(2, 0);
    remote->Update(33);
    EXPECT_FALSE(host.GetPlayer(2).dead) << "just down";
    clock.Advance(RemotePlayerComponent::kBleedOutMs + 1);
    remote->Update(33);
    EXPECT_TRUE(host.GetPlayer(2).dead);
    const std::vector<DecodedDeath> deaths = DecodeDeaths(Deliver(host, client));
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].victimId, 2);
    EXPECT_TRUE(client.GetPlayer(2).dead);
}

// The local killer's own counts of an active player's kill: its head shots and the match's counter of the weapon,
// on its own device only.
TEST_F(KnockDownAndNpcHitTest, TheLocalKillerCountsItsHeadShotsAndTheWeaponsKills) {
    TDamageInfo damage;
    damage.amount = 100.0f;
    damage.weaponId = 23072;
    damage.hit.bodyIndex = 3;
    damage.source = host.GetPlayer(0).gameObject;
    host.MP_ServerObjectKilled(host.GetPlayer(1).gameObject, damage);
    Deliver(host, client);
    EXPECT_EQ(host.GetPlayer(0).headShots, 1);
    EXPECT_EQ(host.GetMatchKillCounters()[1], 1) << "weapon 23072's counter";
    EXPECT_EQ(client.GetPlayer(0).headShots, 0) << "not the client's kill";
    EXPECT_EQ(client.GetMatchKillCounters()[1], 0);
}

// A downed player who bleeds out dies on every device, reported with weapon 0 and no killer.
TEST_F(KnockDownAndNpcHitTest, ABleedOutIsADeathWithWeaponZero) {
    SetMode(2);
    FatalHit(2, 0);
    Deliver(host, client);
    host.MP_BleedOut(2, nullptr);
    host.MP_BleedOut(2, nullptr);
    const std::vector<DecodedDeath> deaths = DecodeDeaths(Deliver(host, client));
    ASSERT_EQ(deaths.size(), 1u) << "once";
    EXPECT_EQ(deaths[0].victimId, 2);
    EXPECT_EQ(deaths[0].killerId, 255);
    EXPECT_EQ(deaths[0].weaponId, 0);
    EXPECT_TRUE(client.GetPlayer(2).dead);
    EXPECT_FALSE(client.GetPlayer(2).downed);
}

// In a co-op match, the client's bullet on a networked NPC: a token hit on its own copy and message 108 {id,
// amount, location}; the host applies 108 (the client's player holds a rifle of 30 and fired it), passes it to the
// players of other devices (its own included) and, when the NPC dies, reports one death with the head-shot flag,
// credited to the client's player on both devices.
TEST_F(KnockDownAndNpcHitTest, AClientsNpcHitBecomesTheHostsDamageAndAHeadShotDeath) {
    SetMode(7);
    const RifleInHand rifle(level, host, *host.GetPlayer(1).gameObject);
    const DownBytes shot = RifleInHand::Shot(1);
    CHealthComponent& hostsNpc = MakeHealthy(HealthData(50.0f));
    CGameObject& clientsNpc = MakeObject();
    host.AddNPCToList(hostsNpc.GetOwner());
    client.AddNPCToList(&clientsNpc);
    TDamageInfo bullet;
    bullet.amount = 30.0f;
    bullet.kind = 2;
    bullet.source = client.GetPlayer(1).gameObject;
    bullet.hitPoint = clientsNpc.GetPosition();

    client.MP_BulletHit(client.GetPlayer(2).gameObject, bullet);
    EXPECT_TRUE(client.GetBroadcastPacket().empty()) << "a bullet on another client is the host's to decide";
    client.AppendToPacket(shot.data(), shot.size());
    client.MP_BulletHit(&clientsNpc, bullet);
    EXPECT_EQ(MessagesOfType(client.GetBroadcastPacket(), GameMpManager::kMessageNpcHit),
              (std::vector<DownBytes>{{108, 100, 30, 0}}));
    Deliver(client, host);
    EXPECT_FLOAT_EQ(hostsNpc.GetHealth(), 20.0f);
    EXPECT_EQ(MessagesOfType(host.GetPlayerPacket(0), GameMpManager::kMessageNpcHit), (std::vector<DownBytes>{{108, 100, 30, 0}}));
    EXPECT_TRUE(MessagesOfType(host.GetPlayerPacket(1), GameMpManager::kMessageNpcHit).empty()) << "not to the sender";

    // The host's copy of the client's shot leaves the NPC alone.
    TDamageInfo hostsCopy = bullet;
    hostsCopy.source = host.GetPlayer(1).gameObject;
    host.MP_BulletHit(hostsNpc.GetOwner(), hostsCopy);
    EXPECT_FLOAT_EQ(hostsNpc.GetHealth(), 20.0f);

    client.AppendToPacket(shot.data(), shot.size());
    client.MP_BulletHit(&clientsNpc, bullet);
    Deliver(client, host);
    ASSERT_TRUE(hostsNpc.GetOwner()->IsDead());
    const std::vector<DecodedDeath> deaths = DecodeDeaths(Deliver(host, client));
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].victimId, 100);
    EXPECT_EQ(deaths[0].killerId, 1);
    EXPECT_TRUE(deaths[0].HeadShot());
    EXPECT_EQ(host.GetNpcNetId(hostsNpc.GetOwner()), GameMpManager::kNoNetworkId) << "out of the NPC list";
    for (LoopbackSession* device : {&host, &client}) {
        SCOPED_TRACE(device == &host ? "host" : "client");
        EXPECT_EQ(device->GetPlayer(1).kills, 1) << "credited once";
    }

    const DownBytes cut = {108, 100, 30};
    EXPECT_FALSE(host.HandleNpcHitMessage(cut.data(), cut.size(), 1));
    const DownBytes unknown = {108, 101, 30, 0};
    EXPECT_TRUE(host.HandleNpcHitMessage(unknown.data(), unknown.size(), 1));
    EXPECT_EQ(MessagesOfType(host.GetPlayerPacket(0), GameMpManager::kMessageNpcHit).size(), 2u)
        << "the two hits; an unknown NPC is not passed on";
}

// Outside co-op the host alone decides a networked NPC's hits from its own copy of each shot: the client's bullet
// does nothing on the client and sends nothing, the host's copy of it deals the damage. In co-op the host's word
// on a hit (its 108) reaches a client's copy of the NPC as a token hit only: the host decides the damage.
TEST_F(KnockDownAndNpcHitTest, OnlyTheHostAppliesTheDamageOfAHitOnANetworkedNpc) {
    CHealthComponent& hostsNpc = MakeHealthy(HealthData(50.0f));
    CHealthComponent& clientsNpc = MakeHealthy(HealthData(50.0f));
    host.AddNPCToList(hostsNpc.GetOwner());
    client.AddNPCToList(clientsNpc.GetOwner());
    TDamageInfo bullet;
    bullet.amount = 30.0f;
    bullet.kind = 2;
    bullet.source = client.GetPlayer(1).gameObject;
    client.MP_BulletHit(clientsNpc.GetOwner(), bullet);
    EXPECT_FLOAT_EQ(clientsNpc.GetHealth(), 50.0f);
    EXPECT_TRUE(client.GetBroadcastPacket().empty());
    TDamageInfo hostsCopy = bullet;
    hostsCopy.source = host.GetPlayer(1).gameObject;
    host.MP_BulletHit(hostsNpc.GetOwner(), hostsCopy);
    EXPECT_FLOAT_EQ(hostsNpc.GetHealth(), 20.0f);

    SetMode(7);
    TDamageInfo hostsBullet = bullet;
    hostsBullet.amount = 10.0f;
    hostsBullet.source = host.GetPlayer(0).gameObject;
    host.MP_BulletHit(hostsNpc.GetOwner(), hostsBullet);
    EXPECT_FLOAT_EQ(hostsNpc.GetHealth(), 10.0f);
    const DownBytes sent = Deliver(host, client);
    EXPECT_EQ(MessagesOfType(sent, GameMpManager::kMessageNpcHit).size(), 1u);
    EXPECT_NEAR(clientsNpc.GetHealth(), 50.0f, 0.01f) << "a token hit, not the host's 10";
    EXPECT_FALSE(clientsNpc.GetOwner()->IsDead());
}

} // namespace
