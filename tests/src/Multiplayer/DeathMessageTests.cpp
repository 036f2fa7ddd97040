// The host reports deaths as message 29 (61 for a dead player's mines); the host and a client on a loopback
// link credit the kill, first blood and head shot alike, and a client's respawn request (32) comes back as
// the host's respawn (31).
#include "DeathMessageDecoder.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "LoopbackSession.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "Player/TDamageInfo.h"
#include "tests/src/Level/NullLevelUi.h"
#include "tests/src/Multiplayer/ScriptedLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using tests::DecodedDeath;
using tests::DecodeDeaths;
using tests::LoopbackSession;
using tests::MessagesOfType;

constexpr int32_t kKillGain = 10;
constexpr int32_t kHeadShotGain = 30;
constexpr int32_t kFirstBloodGain = 50;

// The level's interface, keeping the kill feed's entries {killer, victim, weapon}.
class KillFeedUi : public leveltest::NullLevelUi {
public:
    explicit KillFeedUi(std::vector<std::vector<int32_t>>& feed) : m_feed(feed) {}
    void AddKillFeedEntry(int32_t killerId, int32_t victimId, int32_t weaponId, int32_t /*sourceKind*/,
                          bool /*headShot*/) override {
        m_feed.push_back({killerId, victimId, weaponId});
    }

private:
    std::vector<std::vector<int32_t>>& m_feed;
};

class DeathMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        gains.xp[0] = kKillGain;
        gains.xp[1] = kHeadShotGain;
        gains.xp[2] = kFirstBloodGain;
        for (LoopbackSession* device : {&host, &client}) {
            device->LoadXpGainTable(&gains);
            device->SetMatchRunning(true);
            for (int32_t id = 0; id < 3; ++id) {
                MpPlayer& player = device->GetPlayer(id);
                player.active = true;
                objects.push_back(std::make_unique<CGameObject>(1));
                player.gameObject = objects.back().get();
            }
        }
    }
    void TearDown() override {
        for (LoopbackSession* device : {&host, &client}) {
            for (int32_t id = 0; id < 3; ++id) {
                device->GetPlayer(id).gameObject = nullptr;
            }
        }
    }
    CGameObject& Host(int32_t id) { return *host.GetPlayer(id).gameObject; }
    // The host's kill of the victim by the killer, as its health component reports it.
    void Kill(int32_t victim, int32_t killer, int32_t bodyPart = 0, int32_t kind = 0) {
        TDamageInfo damage;
        damage.amount = 100.0f;
        damage.kind = kind;
        damage.weaponId = 23072;
        damage.source = killer >= 0 ? &Host(killer) : nullptr;
        damage.hit.bodyIndex = bodyPart;
        damage.shotDirection = {0.0f, 1.0f, 0.0f};
        host.MP_ServerObjectKilled(&Host(victim), damage);
    }
    // The host's frame goes out and the client handles it; what the host sent.
    std::vector<uint8_t> Deliver() {
        const std::vector<uint8_t> sent = host.GetBroadcastPacket();
        host.MP_SendCommandsMessage();
        host.ResetOutgoingPacket();
        client.UpdateTransport();
        client.HandleincomingMessages();
        return sent;
    }
    void Revive(int32_t id) {
        host.GetPlayer(id).dead = false;
        client.GetPlayer(id).dead = false;
    }

    std::shared_ptr<tests::LoopbackWire> toClient = std::make_shared<tests::LoopbackWire>();
    std::shared_ptr<tests::LoopbackWire> toHost = std::make_shared<tests::LoopbackWire>();
    LoopbackSession host{true, toClient, toHost};
    LoopbackSession client{false, toHost, toClient};
    CComponentMPXPGain gains;
    // The host's three players' objects, then the client's.
    std::vector<std::unique_ptr<CGameObject>> objects;
};

TEST_F(DeathMessageTest, AKillIsOneDeathMessageAndTheMinesOfTheVictim) {
    Kill(1, 0, 3);
    const std::vector<uint8_t> sent = Deliver();
    const std::vector<DecodedDeath> deaths = DecodeDeaths(sent);
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].victimId, 1);
    EXPECT_EQ(deaths[0].killerId, 0);
    EXPECT_EQ(deaths[0].weaponId, 23072);
    EXPECT_TRUE(deaths[0].HeadShot());
    EXPECT_EQ(deaths[0].bodyPart, 3);
    EXPECT_EQ(deaths[0].directionSector, 12) << "(0, 1) is sector 12";
    EXPECT_EQ(MessagesOfType(sent, GameMpManager::kMessageRemoveMines),
              (std::vector<std::vector<uint8_t>>{{GameMpManager::kMessageRemoveMines, 1}}));
    for (LoopbackSession* device : {&host, &client}) {
        SCOPED_TRACE(device == &host ? "host" : "client");
        EXPECT_TRUE(device->GetPlayer(1).dead);
        EXPECT_EQ(device->GetPlayer(1).deaths, 1);
        EXPECT_EQ(device->GetPlayer(0).kills, 1);
        EXPECT_EQ(device->GetPlayer(0).killStreak, 1);
        EXPECT_TRUE(device->IsFirstBloodTaken());
        EXPECT_EQ(device->GetPlayer(0).GetMatchPoints(), kKillGain + kFirstBloodGain + kHeadShotGain);
    }
}

// First blood pays once, on the host and on the client; the second kill earns the kill score only.
TEST_F(DeathMessageTest, FirstBloodIsPaidOnceOnEveryDevice) {
    Kill(1, 0);
    Deliver();
    Revive(1);
    Kill(1, 0);
    Deliver();
    for (LoopbackSession* device : {&host, &client}) {
        SCOPED_TRACE(device == &host ? "host" : "client");
        EXPECT_EQ(device->GetPlayer(0).kills, 2);
        EXPECT_EQ(device->GetPlayer(0).killStreak, 2);
        // The second kill of a streak earns 2 x entry 3, which is 0 here.
        EXPECT_EQ(device->GetPlayer(0).GetMatchPoints(), kKillGain + kFirstBloodGain);
    }
}

// A suicide: equal ids, no kill and no first blood, but its head shot still pays.
TEST_F(DeathMessageTest, ASuicideCreditsNothingButItsHeadShot) {
    Kill(2, 2, 3);
    const std::vector<DecodedDeath> deaths = DecodeDeaths(Deliver());
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].victimId, 2);
    EXPECT_EQ(deaths[0].killerId, 2);
    for (LoopbackSession* device : {&host, &client}) {
        SCOPED_TRACE(device == &host ? "host" : "client");
        EXPECT_EQ(device->GetPlayer(2).kills, 0);
        EXPECT_FALSE(device->IsFirstBloodTaken());
        EXPECT_EQ(device->GetPlayer(2).GetMatchPoints(), kHeadShotGain);
        EXPECT_EQ(device->GetPlayer(2).deaths, 1);
    }
}

// The flags byte: bit 0 the head shot, bit 3 a death by damage kind 14; no killer travels as 255.
TEST_F(DeathMessageTest, TheFlagsCarryTheKindAndAMissingKillerIs255) {
    Kill(1, 0, 0, TDamageInfo::kKindNotReported);
    std::vector<DecodedDeath> deaths = DecodeDeaths(Deliver());
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].flags, GameMpManager::kDeathFlagKind14);
    Kill(2, -1);
    deaths = DecodeDeaths(Deliver());
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].killerId, 255);
    EXPECT_EQ(deaths[0].weaponId, 23072);
    EXPECT_TRUE(client.GetPlayer(2).dead);
}

// Everybody down in the last-standing mode: every standing player dies with weapon 1 and no killer, and no
// device scores those deaths.
TEST_F(DeathMessageTest, TheLastStandingFallingKillsEveryoneForNoScore) {
    host.SetGameMode(2);
    client.SetGameMode(2);
    host.GetPlayer(2).dead = true;
    host.KillAllStandingPlayers(1);
    const std::vector<DecodedDeath> deaths = DecodeDeaths(Deliver());
    ASSERT_EQ(deaths.size(), 2u);
    for (size_t i = 0; i < deaths.size(); ++i) {
        EXPECT_EQ(deaths[i].victimId, static_cast<int32_t>(i));
        EXPECT_EQ(deaths[i].killerId, 255);
        EXPECT_EQ(deaths[i].weaponId, 1);
    }
    for (int32_t id = 0; id < 2; ++id) {
        EXPECT_TRUE(client.GetPlayer(id).dead);
        EXPECT_EQ(client.GetPlayer(id).GetMatchPoints(), 0);
        EXPECT_EQ(client.GetPlayer(id).kills, 0);
    }
    EXPECT_FALSE(client.IsFirstBloodTaken());
}

// A client's request (32) reaches the host; the host's respawn (31) carries the session time, the player and
// the spawn point, and clears the player's death on the client.
TEST_F(DeathMessageTest, TheRespawnRequestAndTheRespawnAsBytes) {
    client.MP_ClientAddRequestRespawnMessage(1);
    EXPECT_EQ(MessagesOfType(client.GetBroadcastPacket(), GameMpManager::kMessageRequestRespawn),
              (std::vector<std::vector<uint8_t>>{{GameMpManager::kMessageRequestRespawn, 1}}));

    Kill(1, 0);
    client.GetPlayer(1).knockedDownThisRound = true;
    host.GetPlayer(1).knockedDownThisRound = true;
    host.MP_SendRespawnMessage(1, 0x01020304);
    const std::vector<std::vector<uint8_t>> respawns =
        MessagesOfType(host.GetBroadcastPacket(), GameMpManager::kMessageRespawn);
    ASSERT_EQ(respawns.size(), 1u);
    ASSERT_EQ(respawns[0].size(), GameMpManager::kRespawnMessageSize);
    EXPECT_EQ(respawns[0][5], 1);
    EXPECT_EQ(std::vector<uint8_t>(respawns[0].begin() + 6, respawns[0].end()), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_FALSE(host.GetPlayer(1).dead);
    EXPECT_FALSE(host.GetPlayer(1).knockedDownThisRound);
    Deliver();
    EXPECT_FALSE(client.GetPlayer(1).dead) << "the death, then the respawn, in one packet";
    EXPECT_EQ(client.GetPlayer(1).deaths, 1);
    EXPECT_FALSE(client.GetPlayer(1).knockedDownThisRound);
}

// Every respawn, the host's own player's included, makes its point the one the next choice skips, on the
// host and on each client.
TEST_F(DeathMessageTest, ARespawnRemembersItsPointOnEveryDevice) {
    for (const int32_t playerIndex : {0, 1}) {
        host.GetPlayer(playerIndex).lastSpawnPointId = 3;
        client.GetPlayer(playerIndex).lastSpawnPointId = 3;
        host.MP_SendRespawnMessage(playerIndex, 9);
        EXPECT_EQ(host.GetPlayer(playerIndex).lastSpawnPointId, 9) << "player " << playerIndex;
        Deliver();
        EXPECT_EQ(client.GetPlayer(playerIndex).lastSpawnPointId, 9) << "player " << playerIndex;
    }
}

// The host's kill of the client's player reaches the client; the client's request brings the player back at
// the spawn point the host chose, on the host and on the client.
TEST_F(DeathMessageTest, AKilledClientRespawnsWhereTheHostChoseOnBothDevices) {
    GlobalEventManager events;
    // Each device's avatar of player 1; the level goes before them.
    CGameObject hostsView(1);
    CGameObject clientsView(1);
    CLevel level;
    auto* zone = new CZone;
    zone->SetId(1);
    level.GetZoneManager()->AddZone(zone);
    auto* point = new CSpawnPointObject;
    point->SetId(7);
    point->SetPositionKeepZone({50.0f, 60.0f, 0.0f});
    point->SetActive(true);
    zone->AddSpawnPoint(point);
    // Host and client share the level in this process: each device's kill feed line lands in it.
    std::vector<std::vector<int32_t>> feed;
    level.SetUi(std::make_unique<KillFeedUi>(feed));
    for (CGameObject* avatar : {&hostsView, &clientsView}) {
        avatar->AddComponent(new RemotePlayerComponent(avatar));
        avatar->SetPositionKeepZone({1.0f, 2.0f, 3.0f});
    }
    host.GetPlayer(1).gameObject = &hostsView;
    client.GetPlayer(1).gameObject = &clientsView;

    Kill(1, 0);
    Deliver();
    ASSERT_TRUE(client.GetPlayer(1).dead);
    for (LoopbackSession* device : {&host, &client}) {
        EXPECT_EQ(device->GetPlayer(0).kills, 1);
        EXPECT_EQ(device->GetPlayer(0).GetMatchPoints(), kKillGain + kFirstBloodGain);
    }
    EXPECT_EQ(feed, (std::vector<std::vector<int32_t>>{{0, 1, 23072}, {0, 1, 23072}})) << "the host's, the client's";

    client.MP_ClientAddRequestRespawnMessage(1);
    client.MP_SendCommandsMessage();
    client.ResetOutgoingPacket();
    host.UpdateTransport();
    host.HandleincomingMessages();
    EXPECT_EQ(hostsView.GetPosition(), vantor::core::vector3df(50.0f, 60.0f, 0.0f));
    EXPECT_FALSE(host.GetPlayer(1).dead);
    const std::vector<std::vector<uint8_t>> respawns =
        MessagesOfType(host.GetBroadcastPacket(), GameMpManager::kMessageRespawn);
    ASSERT_EQ(respawns.size(), 1u);
    EXPECT_EQ(respawns[0][5], 1);
    Deliver();
    EXPECT_EQ(clientsView.GetPosition(), vantor::core::vector3df(50.0f, 60.0f, 0.0f));
    EXPECT_FALSE(client.GetPlayer(1).dead);
}

// A score message 50 read back: {player, points, gain, kind, text}.
std::vector<std::vector<int32_t>> Scores(const std::vector<uint8_t>& packet) {
    std::vector<std::vector<int32_t>> scores;
    for (const std::vector<uint8_t>& m : MessagesOfType(packet, GameMpManager::kMessageScore)) {
        const auto word = [&m](size_t at) {
            return static_cast<int32_t>(static_cast<uint32_t>(m[at]) << 24 | static_cast<uint32_t>(m[at + 1]) << 16 |
                                        static_cast<uint32_t>(m[at + 2]) << 8 | m[at + 3]);
        };
        scores.push_back({m[1], word(2), word(6), m[10], word(11)});
    }
    return scores;
}

// The third kill of one victim is a domination, the fourth is not; the victim's kill after three is a revenge.
// Both are the host's to see: message 50 gives the client the same points.
TEST_F(DeathMessageTest, DominationOnTheThirdKillAndRevengeAfterIt) {
    gains.xp[7] = 100;
    gains.xp[8] = 200;
    host.LoadXpGainTable(&gains);
    client.LoadXpGainTable(&gains);
    std::vector<std::vector<int32_t>> scores;
    for (int kill = 1; kill <= 4; ++kill) {
        Kill(1, 0);
        for (const std::vector<int32_t>& score : Scores(Deliver())) {
            scores.push_back(score);
        }
        Revive(1);
    }
    EXPECT_EQ(scores, (std::vector<std::vector<int32_t>>{{0, 100, 100, 9, 1498}})) << "one domination";
    Kill(0, 1);
    EXPECT_EQ(Scores(Deliver()), (std::vector<std::vector<int32_t>>{{1, 200, 200, 10, 1499}})) << "the revenge";
    Revive(0);
    Kill(0, 1);
    EXPECT_TRUE(Scores(Deliver()).empty()) << "revenge is taken once";
    for (LoopbackSession* device : {&host, &client}) {
        SCOPED_TRACE(device == &host ? "host" : "client");
        EXPECT_EQ(device->GetPlayer(0).GetMatchPoints(), kKillGain + kFirstBloodGain + 100);
        EXPECT_EQ(device->GetPlayer(1).GetMatchPoints(), kKillGain + 200);
    }
}

// Streaks score entry 0 for the first kill, then the streak times entry 3; the multiplier scales the match
// points, not the score.
TEST_F(DeathMessageTest, StreaksScoreByTheirLengthTimesTheMultiplier) {
    gains.xp[3] = 20;
    gains.xp[2] = 0;
    host.LoadXpGainTable(&gains);
    client.LoadXpGainTable(&gains);
    host.GetPlayer(0).scoreMultiplier = 1.5f;
    client.GetPlayer(0).scoreMultiplier = 1.5f;
    Kill(1, 0);
    Deliver();
    Kill(2, 0);
    Deliver();
    for (LoopbackSession* device : {&host, &client}) {
        SCOPED_TRACE(device == &host ? "host" : "client");
        EXPECT_EQ(device->GetPlayer(0).GetMatchPoints(), 15 + 60) << "1.5 x 10, then 1.5 x 2 x 20";
        EXPECT_EQ(device->GetPlayer(0).GetScore(), 10 + 40);
    }
}

// Two kills in one frame are a multi-kill of entry 4 on the host, sent to the others; its announcer line waits
// for first blood.
TEST_F(DeathMessageTest, TwoKillsInAFrameAreAMultiKill) {
    gains.xp[4] = 70;
    host.LoadXpGainTable(&gains);
    host.UpdateMultiKills();
    Kill(1, 0);
    Kill(2, 0);
    host.UpdateMultiKills();
    EXPECT_EQ(Scores(host.GetBroadcastPacket()), (std::vector<std::vector<int32_t>>{{0, 70, 70, 0, 1495}}));
    host.UpdateMultiKills();
    EXPECT_EQ(Scores(host.GetBroadcastPacket()).size(), 1u) << "counted once";
    Deliver();
    EXPECT_EQ(client.GetPlayer(0).GetMatchPoints(), host.GetPlayer(0).GetMatchPoints());

    const size_t voices = host.GetVoiceQueue().size();
    host.SetFirstBloodTaken(false);
    host.AwardMultiKill(2, 0);
    EXPECT_EQ(host.GetVoiceQueue().size(), voices) << "no line before first blood";
    host.SetFirstBloodTaken(true);
    host.AwardMultiKill(2, 0);
    ASSERT_EQ(host.GetVoiceQueue().size(), voices + 1);
    EXPECT_EQ(host.GetVoiceQueue().back().first, 5);
}

// Game mode 2: a standing team mate closer than 4 units starts a revive (48 with 1), which completes on the
// first frame 3001 ms later (43, brought back, scored on host and client); stepping away at 3000 ms breaks it
// off (48 with 0) and nothing else happens.
TEST_F(DeathMessageTest, ATeamMateWithinFourUnitsRevivesAfter3001Ms) {
    tests::SteppedClock clock;
    clock.Advance(1000);
    gains.xp[24] = 40;
    for (LoopbackSession* device : {&host, &client}) {
        device->SetGameMode(2);
        device->LoadXpGainTable(&gains);
        device->GetPlayer(0).team = 1;
        device->GetPlayer(1).team = 1;
        device->GetPlayer(2).team = 2;
        device->GetPlayer(1).downed = true;
    }
    Host(1).SetPositionKeepZone({0.0f, 0.0f, 0.0f});
    Host(2).SetPositionKeepZone({1.0f, 0.0f, 0.0f});
    Host(0).SetPositionKeepZone({4.0f, 0.0f, 0.0f});
    host.UpdateRevives();
    EXPECT_TRUE(MessagesOfType(host.GetBroadcastPacket(), GameMpManager::kMessageReviveProgress).empty())
        << "4.00 units is too far; the other team never revives";
    Host(0).SetPositionKeepZone({3.99f, 0.0f, 0.0f});
    host.UpdateRevives();
    std::vector<std::vector<uint8_t>> progress =
        MessagesOfType(host.GetBroadcastPacket(), GameMpManager::kMessageReviveProgress);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0][1], 1);
    EXPECT_EQ(progress[0][2], 0);
    EXPECT_EQ(progress[0][7], 1);
    Deliver();
    EXPECT_EQ(client.GetPlayer(1).reviveTimers[0], host.GetPlayer(1).reviveTimers[0]) << "the client's progress";

    // The timer set back by exact amounts (the stepped clock's milliseconds may round).
    int32_t& timer = host.GetPlayer(1).reviveTimers[0];
    timer = host.GetSessionTime() - 3000;
    host.UpdateRevives();
    EXPECT_TRUE(host.GetPlayer(1).downed) << "3000 ms";
    timer = host.GetSessionTime() - 3001;
    host.UpdateRevives();
    EXPECT_FALSE(host.GetPlayer(1).downed);
    EXPECT_EQ(MessagesOfType(host.GetBroadcastPacket(), GameMpManager::kMessagePlayerState),
              (std::vector<std::vector<uint8_t>>{{GameMpManager::kMessagePlayerState, 1, 0, 0}}));
    Deliver();
    for (LoopbackSession* device : {&host, &client}) {
        SCOPED_TRACE(device == &host ? "host" : "client");
        EXPECT_FALSE(device->GetPlayer(1).downed);
        EXPECT_EQ(device->GetPlayer(0).reviveStreak, 1);
        EXPECT_EQ(device->GetPlayer(0).revivesMade, 1);
        EXPECT_EQ(device->GetPlayer(0).GetMatchPoints(), 40);
        EXPECT_EQ(device->GetPlayer(1).reviveTimers[0], 0);
    }

    // Down again; the mate walks away at 3000 ms.
    host.GetPlayer(1).downed = true;
    host.UpdateRevives();
    timer = host.GetSessionTime() - 3000;
    Host(0).SetPositionKeepZone({10.0f, 0.0f, 0.0f});
    host.UpdateRevives();
    progress = MessagesOfType(host.GetBroadcastPacket(), GameMpManager::kMessageReviveProgress);
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress[1][7], 0) << "broken off";
    EXPECT_TRUE(MessagesOfType(host.GetBroadcastPacket(), GameMpManager::kMessagePlayerState).empty());
    EXPECT_TRUE(host.GetPlayer(1).downed);
    EXPECT_EQ(host.GetPlayer(1).reviveTimers[0], 0);
}

// A down player who asks to respawn in game mode 2 comes back down: every device hears 44 after the respawn.
TEST_F(DeathMessageTest, ADownPlayerRespawningInMode2StaysDown) {
    GlobalEventManager events;
    CGameObject hostsView(1);
    CLevel level;
    auto* zone = new CZone;
    zone->SetId(1);
    level.GetZoneManager()->AddZone(zone);
    auto* point = new CSpawnPointObject;
    point->SetId(3);
    point->SetPositionKeepZone({5.0f, 5.0f, 0.0f});
    point->SetActive(true);
    zone->AddSpawnPoint(point);
    hostsView.AddComponent(new RemotePlayerComponent(&hostsView));
    host.GetPlayer(1).gameObject = &hostsView;
    host.SetGameMode(2);
    client.SetGameMode(2);
    host.GetPlayer(1).downed = true;
    const uint8_t request[] = {GameMpManager::kMessageRequestRespawn, 1};
    EXPECT_TRUE(host.HandleRespawnRequestMessage(request, sizeof request, 1));
    EXPECT_EQ(MessagesOfType(host.GetBroadcastPacket(), GameMpManager::kMessagePlayerDowned),
              (std::vector<std::vector<uint8_t>>{{GameMpManager::kMessagePlayerDowned, 1}}));
    EXPECT_TRUE(host.GetPlayer(1).downed);
    client.GetPlayer(1).downed = false;
    Deliver();
    EXPECT_TRUE(client.GetPlayer(1).downed);
    EXPECT_FALSE(client.GetPlayer(1).dead);
}

// When every player of team 1 is down, team 2 wins the round 500 ms later (45): with 6 or more players its
// players earn the round XP, those who never went down the survivor's too; with 5 nobody earns XP. Every
// device ends the round alike and nobody stays down.
TEST_F(DeathMessageTest, ARoundEndsWhenATeamIsAllDownAndPaysWithSixPlayers) {
    tests::SteppedClock clock;
    clock.Advance(1000);
    gains.xp[26] = 5;
    gains.xp[27] = 20;
    for (const int32_t players : {5, 6}) {
        SCOPED_TRACE(players);
        for (LoopbackSession* device : {&host, &client}) {
            device->SetGameMode(2);
            device->LoadXpGainTable(&gains);
            for (int32_t id = 0; id < players; ++id) {
                MpPlayer& player = device->GetPlayer(id);
                player.active = true;
                player.team = id < 2 ? 1 : 2;
                player.downed = id < 2;
                player.knockedDownThisRound = id < 2 || id == 3;
                player.matchPoints = 0;
                player.score = 0;
            }
        }
        host.UpdateRevives();
        EXPECT_TRUE(MessagesOfType(host.GetBroadcastPacket(), GameMpManager::kMessageRoundWon).empty());
        clock.Advance(600);
        host.UpdateRevives();
        EXPECT_EQ(MessagesOfType(host.GetBroadcastPacket(), GameMpManager::kMessageRoundWon),
                  (std::vector<std::vector<uint8_t>>{{GameMpManager::kMessageRoundWon, 2}}));
        Deliver();
        for (LoopbackSession* device : {&host, &client}) {
            SCOPED_TRACE(device == &host ? "host" : "client");
            EXPECT_EQ(device->GetPlayer(2).GetMatchPoints(), players == 6 ? 25 : 0) << "never down";
            EXPECT_EQ(device->GetPlayer(3).GetMatchPoints(), players == 6 ? 20 : 0) << "down once this round";
            EXPECT_EQ(device->GetPlayer(0).GetMatchPoints(), 0) << "the losing team";
            EXPECT_FALSE(device->GetPlayer(0).downed);
            EXPECT_FALSE(device->GetPlayer(0).knockedDownThisRound);
        }
    }
    EXPECT_EQ(host.GetTeamScore(2), 2);
    EXPECT_EQ(client.GetTeamScore(2), 2);
}

TEST_F(DeathMessageTest, ACutShortDeathIsRefused) {
    const uint8_t shortDeath[] = {GameMpManager::kMessageDeath, 1, 0, 0};
    EXPECT_FALSE(client.HandleDeathMessage(shortDeath, sizeof shortDeath));
    const uint8_t shortRespawn[] = {GameMpManager::kMessageRespawn, 0, 0, 0, 0, 1};
    EXPECT_FALSE(client.HandleRespawnMessage(shortRespawn, sizeof shortRespawn));
    EXPECT_EQ(client.GetPlayer(1).deaths, 0);
}

} // namespace
