// The host's team assignment and automatic balance, and the loadout message 33, over the session's player
// table.
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/GamePlayerDescription.h"
#include "tests/src/Multiplayer/HostedSession.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// A host whose clock the test steps; players 0 to 3 in the table, on devices of their own numbers.
class SteppedHost : public tests::HostedSession {
public:
    SteppedHost() : HostedSession(true) {}
    int32_t CurrentTimeMs() const override { return now; }
    void Join(int32_t playerId, int32_t team, int32_t joinTimeMs, const uint8_t* description = nullptr) {
        uint8_t details[GamePlayerDescription::kSize] = {};
        if (description != nullptr) {
            std::memcpy(details, description, sizeof(details));
        }
        AddPlayerDetails("player", playerId, playerId, details);
        SetPlayerStatusActive(playerId);
        MpPlayer& player = GetPlayer(playerId);
        player.team = team;
        player.joinTimeMs = joinTimeMs;
    }
    int32_t now = 1000;
};

TEST(TeamAndLoadoutTest, JoinersGetTheirTeamByModeAndTheTeamModesColour) {
    const uint8_t profileColour[GamePlayerDescription::kSize] = {0, 10, 20, 30};
    const struct {
        int32_t mode;
        int32_t team;
        GameMpManager::SClassColour colour;
    } cases[] = {
        {0, 4, {10, 20, 30}},                       // alone: id + 1, the profile's colour kept
        {5, 4, {10, 20, 30}}, {7, 1, {10, 20, 30}}, // cooperative: all on team 1
        {1, 2, {255, 0, 0}},                        // two on team 1, one on team 2: the smaller team, red
        {4, 2, {255, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SteppedHost host;
        host.SetGameMode(c.mode);
        host.Join(0, 1, 0);
        host.Join(1, 1, 0);
        host.Join(2, 2, 0);
        host.Join(3, 0, 0, profileColour);
        host.AssignTeam(3);
        EXPECT_EQ(host.GetTeamFromPlayerDetails(3), c.team);
        EXPECT_EQ(host.GetClassFromPlayerDetails(3), c.colour);
    }
    SteppedHost tie;
    tie.SetGameMode(1);
    tie.Join(0, 1, 0);
    tie.Join(1, 2, 0);
    tie.Join(2, 0, 0);
    tie.AssignTeam(2);
    EXPECT_EQ(tie.GetTeamFromPlayerDetails(2), 1) << "a tie goes to team 1";
    EXPECT_EQ(tie.GetClassFromPlayerDetails(2), (GameMpManager::SClassColour{0, 0, 255}));
    EXPECT_EQ(tie.GetTeamFromPlayerDetails(9), 0) << "an unknown player";
}

// Teams of 3 and 1: after 30001 ms the last joiner of the larger team is marked, and moved by message 47 at
// its next respawn; a mark goes again when the teams come back into balance first.
TEST(TeamAndLoadoutTest, TheLastJoinerOfTheLargerTeamMovesAfterTheDelay) {
    SteppedHost host;
    host.SetGameMode(1);
    host.SetTeamBalance(true);
    host.ResetOutgoingPacket();
    host.Join(0, 1, 100);
    host.Join(1, 1, 900);
    host.Join(2, 1, 500);
    host.Join(3, 2, 2000);
    host.UpdateTeamBalance();
    host.now += GameMpManager::kTeamBalanceDelayMs - 1;
    host.UpdateTeamBalance();
    EXPECT_EQ(host.GetPlayer(1).pendingTeamSwitch, 0) << "not yet";
    host.now += 1;
    host.UpdateTeamBalance();
    EXPECT_EQ(host.GetPlayer(1).pendingTeamSwitch, 2);
    EXPECT_EQ(host.GetPlayer(2).pendingTeamSwitch, 0);

    host.GetPlayer(1).kills = 5;
    host.MP_SendTeamAndClass(1, nullptr);
    EXPECT_EQ(host.GetBroadcastPacket(), (std::vector<uint8_t>{47, 1, 1, 2}));
    EXPECT_EQ(host.GetPlayer(1).team, 2);
    EXPECT_EQ(host.GetPlayer(1).kills, 0) << "a new team starts its counters again";
    EXPECT_EQ(host.GetPlayer(1).pendingTeamSwitch, 0);
    EXPECT_EQ(host.GetTeamFromPlayerDetails(1), 2);
    EXPECT_EQ(host.GetClassFromPlayerDetails(1), (GameMpManager::SClassColour{255, 0, 0}));

    // A client applies the switch as the host did; a switch to no team is refused.
    tests::HostedSession client(false);
    client.AddPlayerDetails("player", 1, 1, nullptr);
    client.GetPlayer(1).team = 1;
    const std::vector<uint8_t> message = host.GetBroadcastPacket();
    EXPECT_TRUE(client.HandleTeamSwitchMessage(message.data(), message.size()));
    EXPECT_EQ(client.GetPlayer(1).team, 2);
    const uint8_t noTeam[] = {47, 1, 1, 0};
    EXPECT_FALSE(client.HandleTeamSwitchMessage(noTeam, sizeof(noTeam)));

    // Marked, then balanced again before the respawn: the mark goes.
    SteppedHost balancing;
    balancing.SetGameMode(3);
    balancing.SetTeamBalance(true);
    for (int32_t id = 0; id < 3; ++id) {
        balancing.Join(id, 1, id * 10);
    }
    balancing.Join(3, 2, 0);
    balancing.UpdateTeamBalance();
    balancing.now += GameMpManager::kTeamBalanceDelayMs;
    balancing.UpdateTeamBalance();
    ASSERT_EQ(balancing.GetPlayer(2).pendingTeamSwitch, 2);
    balancing.GetPlayer(0).team = 2;
    balancing.UpdateTeamBalance();
    EXPECT_EQ(balancing.GetPlayer(2).pendingTeamSwitch, 0);

    // The larger team holds nobody who joined by a request: nobody is marked, in either team.
    SteppedHost unjoined;
    unjoined.SetGameMode(1);
    unjoined.SetTeamBalance(true);
    for (int32_t id = 0; id < 3; ++id) {
        unjoined.Join(id, 1, 0);
    }
    unjoined.Join(3, 2, 50);
    unjoined.UpdateTeamBalance();
    unjoined.now += GameMpManager::kTeamBalanceDelayMs;
    unjoined.UpdateTeamBalance();
    for (int32_t id = 0; id < 4; ++id) {
        EXPECT_EQ(unjoined.GetPlayer(id).pendingTeamSwitch, 0) << id;
    }
}

TEST(TeamAndLoadoutTest, ALoadoutTravelsInWireOrderAndARepeatIsNotRelayed) {
    const GamePlayerDescription::Loadout loadout = {3, 4, 10, 11, 12, 13, 7, 8, 2, 5};
    std::vector<uint8_t> message;
    GameMpManager::MP_WriteLoadoutMessage(2, loadout, message);
    EXPECT_EQ(message, (std::vector<uint8_t>{33, 2, 7, 8, 3, 10, 11, 4, 12, 13, 2, 1}));

    SteppedHost host;
    host.Join(0, 1, 0);
    host.Join(1, 1, 0);
    host.Join(2, 1, 0);
    host.ResetPlayerPackets();
    ASSERT_TRUE(host.HandleLoadoutMessage(message.data(), message.size(), 2));
    GamePlayerDescription::Loadout expected = loadout;
    expected[9] = 1;
    EXPECT_EQ(host.GetLoadoutFromPlayerDetails(2), expected);
    EXPECT_EQ(host.GetPlayerPacket(1), message) << "passed on to the other player";
    EXPECT_TRUE(host.GetPlayerPacket(0).empty()) << "not to the host's own player";
    EXPECT_TRUE(host.GetPlayerPacket(2).empty()) << "not back to the sender";

    host.ResetPlayerPackets();
    EXPECT_TRUE(host.HandleLoadoutMessage(message.data(), message.size(), 2));
    EXPECT_TRUE(host.GetPlayerPacket(1).empty()) << "a repeat goes no further";

    const std::vector<std::vector<uint8_t>> refused = {
        {33, 2, 7}, {33, 12, 7, 8, 3, 11, 12, 4, 10, 13, 2, 1}, {33, 9, 7, 8, 3, 11, 12, 4, 10, 13, 2, 1}};
    for (const std::vector<uint8_t>& bad : refused) {
        EXPECT_FALSE(host.HandleLoadoutMessage(bad.data(), bad.size(), 2));
    }
}

// A late joiner's snapshot request activates its player on a team and answers in its own packet: the
// capture hold (125), then the networked objects' states (131); a client or an unknown device is refused.
TEST(TeamAndLoadoutTest, ASnapshotRequestActivatesTheJoinerAndAnswersInItsPacket) {
    SteppedHost host;
    host.SetGameMode(1);
    host.Join(0, 1, 0);
    host.Join(1, 1, 0);
    host.AddPlayerDetails("joiner", 5, 2, nullptr);
    host.ResetPlayerPackets();
    const uint8_t request[] = {GameMpManager::kMessageSnapshotRequest};
    ASSERT_TRUE(host.HandleSnapshotRequestMessage(request, sizeof(request), 5));
    EXPECT_TRUE(host.IsPlayerActive(2));
    EXPECT_EQ(host.GetPlayer(2).team, 2);
    EXPECT_EQ(host.GetPlayer(2).joinTimeMs, host.now);
    // The capture hold, the snapshot of the players (781 bytes), no grenades lying (57 with count 0), the
    // networked objects' states.
    const std::vector<uint8_t> reply = host.GetPlayerPacket(2);
    ASSERT_EQ(reply.size(), 6u + 781u + 4u + 3u);
    EXPECT_EQ(std::vector<uint8_t>(reply.end() - 7, reply.end() - 3), (std::vector<uint8_t>{57, 0, 4, 0}));
    EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.begin() + 6),
              (std::vector<uint8_t>{125, 0xFF, 0xFF, 0xFF, 0xFF, 0}));
    EXPECT_EQ(reply[6], GameMpManager::kMessageSnapshot);
    EXPECT_EQ(std::vector<uint8_t>(reply.end() - 3, reply.end()), (std::vector<uint8_t>{131, 0, 3}));
    EXPECT_FALSE(host.HandleSnapshotRequestMessage(request, sizeof(request), 9));

    tests::HostedSession client(false);
    client.ResetOutgoingPacket();
    client.MP_ClientSendRequestSnapshotMessage();
    EXPECT_TRUE(client.GetBroadcastPacket().empty()) << "the request goes to the host at once, not with the frame";
    client.AddPlayerDetails("joiner", 5, 2, nullptr);
    EXPECT_FALSE(client.HandleSnapshotRequestMessage(request, sizeof(request), 5));
}

} // namespace
