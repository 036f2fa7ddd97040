// The session's own services: the host's once-a-minute shot counters, the end of a session, the announcer queue's
// order and the skin colour presets.
#include "Multiplayer/GameMpManager.h"

#include "tests/src/Multiplayer/ForwardingHost.h"
#include "tests/src/Multiplayer/HostedSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tests::Bytes;
using tests::ForwardingHost;

// A host whose session clock the test sets.
class ClockedHost : public ForwardingHost {
public:
    int32_t CurrentTimeMs() const override { return now; }
    int32_t now = 1000;
};

// The first round only starts the clock; the next goes out once 60001 ms have passed, to every other active player.
TEST(SessionServicesTest, ShotCountersGoToTheOtherPlayersOnceAMinute) {
    ClockedHost host;
    host.GetPlayer(1).hitCount = 7;
    host.GetPlayer(1).volleyCount = 300;
    host.GetPlayer(3).hitCount = 2;
    host.MP_ServerSendShotCounters();
    EXPECT_TRUE(host.Packet(1).empty()) << "the first call starts the clock";
    host.now += 60000;
    host.MP_ServerSendShotCounters();
    EXPECT_TRUE(host.Packet(1).empty()) << "60000 ms are not enough";
    host.now += 1;
    host.MP_ServerSendShotCounters();
    EXPECT_EQ(host.Packet(1), (Bytes{153, 0, 0, 0, 7, 0, 0, 1, 0x2C}));
    EXPECT_EQ(host.Packet(3), (Bytes{153, 0, 0, 0, 2, 0, 0, 0, 0}));
    EXPECT_TRUE(host.Packet(0).empty()) << "never the host's own player";
    EXPECT_TRUE(host.Packet(5).empty()) << "nor an inactive one";
    host.ResetPlayerPackets();
    host.now += 30000;
    host.MP_ServerSendShotCounters();
    EXPECT_TRUE(host.Packet(1).empty()) << "the clock restarted at the round";
}

// Ending the session drops what its packets still held along with the transport.
TEST(SessionServicesTest, EndingTheSessionDropsItsPackets) {
    ForwardingHost host;
    host.Write(1, {162, 1, 4});
    host.MP_SendServerResume(3);
    host.EndSession();
    EXPECT_FALSE(host.IsMultiplayer());
    EXPECT_TRUE(host.GetBroadcastPacket().empty());
    EXPECT_TRUE(host.Packet(1).empty());
}

// The own player joins the smaller team of the active others (ties to team 1) and wears its colour in the team
// modes; modes 0, 5 and 7 put everybody on team 1 with the profile's colour.
TEST(SessionServicesTest, TheOwnPlayerJoinsTheSmallerTeamInItsColour) {
    const struct {
        int32_t mode;
        std::vector<int32_t> teams; // of active players 1, 2, ...
        int32_t team;
        uint32_t color;
    } cases[] = {
        {2, {1, 1, 1, 2, 2}, 2, GameMpManager::kTeamTwoColor},
        {2, {1, 1, 2, 2}, 1, GameMpManager::kTeamOneColor},
        {4, {}, 1, GameMpManager::kTeamOneColor},
        {5, {1, 1, 1}, 1, 0xFF123456u},
        {1, {2, 1, 1}, 2, GameMpManager::kTeamTwoColor},
    };
    for (const auto& c : cases) {
        tests::HostedSession session(true);
        session.SetGameMode(c.mode);
        session.SetProfileColor(0xFF123456u);
        for (size_t i = 0; i < c.teams.size(); ++i) {
            const auto id = static_cast<int32_t>(i) + 1;
            session.AddPlayerDetails("p", id, id, nullptr);
            session.SetPlayerStatusActive(id);
            session.GetPlayer(id).team = c.teams[i];
        }
        session.AddLocalPlayerDetails();
        EXPECT_EQ(session.GetLocalTeam(), c.team) << c.mode << " " << c.teams.size();
        EXPECT_EQ(session.GetLocalColor(), c.color) << c.mode << " " << c.teams.size();
        EXPECT_EQ(session.GetMyPlayerId(), 0);
        EXPECT_TRUE(session.MpManager::IsPlayerActive(0));
        EXPECT_EQ(session.GetDeviceIndexForPlayer(0), 0);
    }
}

TEST(SessionServicesTest, TheVoiceQueueRunsByPriorityThenNewestFirst) {
    std::vector<GameMpManager::VoiceQueueEntry> queue = {{"a", 2, 100}, {"b", 1, 200}, {"c", 1, 300}, {"d", 0, 50}};
    GameMpManager::SortVoiceQueue(queue);
    std::vector<std::string> order;
    for (const auto& entry : queue) {
        order.push_back(entry.stream);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"d", "c", "b", "a"}));
}

// A profile whose selected colour has no alpha never chose one and takes the presets; any other stays as it is.
TEST(SessionServicesTest, SkinPresetsFillAProfileThatNeverChoseAColour) {
    const std::vector<uint32_t> presets = {0xFF112233u, 0xFF445566u};
    const struct {
        std::vector<uint32_t> profile;
        int32_t selected;
        std::vector<uint32_t> after;
    } cases[] = {
        {{0, 0, 0}, 0, {0xFF112233u, 0xFF445566u, 0}},
        {{0x00ABCDEFu, 0x80000001u}, 0, {0xFF112233u, 0xFF445566u}},
        {{0, 0x80000001u}, 1, {0, 0x80000001u}},
        {{0x12345678u}, 0, {0x12345678u}},
        {{0x12345678u}, 4, {0xFF112233u}},
    };
    for (const auto& c : cases) {
        ForwardingHost session;
        std::vector<uint32_t> profile = c.profile;
        session.SetSkinColorPreset(presets, profile, c.selected);
        EXPECT_EQ(profile, c.after) << c.selected;
        EXPECT_EQ(session.GetSkinColorPresets(), presets);
    }
    EXPECT_EQ(GameMpManager::GetSelectedSkinColor({1, 2, 3}, 2), 3u);
    EXPECT_EQ(GameMpManager::GetSelectedSkinColor({1, 2, 3}, -1), 0u);
}

} // namespace
