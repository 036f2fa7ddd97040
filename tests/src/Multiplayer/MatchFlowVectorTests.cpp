// The messages that run a match (loading, the countdown and clock, accuracy, teams, respawns and revives,
// connection states, chat, jetpacks and mounted guns) as fixed bytes worked out by hand (type byte, then the
// fields big-endian): the sender's writer produces them and the receiver applies them; one changed byte is seen.
// Messages that go straight to the transport (chat) or whose writer reads the real clock (respawn, connection
// status) are checked on the receiving side only.
#include "tests/src/Multiplayer/ChatFixture.h"
#include "tests/src/Multiplayer/WireVectorDevice.h"

#include <gtest/gtest.h>

#include <string>

namespace matchflowvectors {
namespace {

using tests::IntoBroadcast;
using tests::IntoPlayerPacket;
using tests::SWireVector;
using tests::WireBytes;
using tests::WireVectorDevice;

std::string Clock(WireVectorDevice& device) {
    const SMatchClock& clock = device.GetMatchClock();
    return "running " + std::to_string(device.IsMatchRunning() ? 1 : 0) + " counting " +
           std::to_string(clock.countdownRunning ? 1 : 0) + " end " + std::to_string(clock.countdownEnd) + " elapsed " +
           std::to_string(clock.elapsed);
}

std::string Settings(WireVectorDevice& device) {
    return "me " + std::to_string(device.GetMyPlayerId()) + " map " + std::to_string(device.GetCurrentMap()) +
           " minutes " + std::to_string(device.GetTimeLimitMinutes()) + " score " +
           std::to_string(device.GetScoreLimit()) + " mode " + std::to_string(device.GetGameMode()) + " most " +
           std::to_string(device.GetMaxPlayers()) + " friendly " + std::to_string(device.IsFriendlyFire() ? 1 : 0) +
           " killchains " + std::to_string(device.IsKillchainsOn() ? 1 : 0);
}

WireBytes WriteStartLoading(WireVectorDevice& device) {
    device.SetCurrentMap(4);
    device.SetTimeLimitMinutes(10);
    device.SetScoreLimit(300);
    device.SetGameMode(2);
    device.SetMaxPlayers(8);
    device.SetFriendlyFire(true);
    WireBytes message;
    EXPECT_TRUE(device.WriteStartLoadingMessage(2, message));
    return message;
}

std::string PerPlayer(WireVectorDevice& device, const std::function<int32_t(const MpPlayer&)>& field) {
    std::string text;
    for (int32_t id = 0; id < WireVectorDevice::kPlayers; ++id) {
        text += std::to_string(field(device.GetPlayer(id))) + " ";
    }
    return text;
}

WireBytes NewPlayerBytes() {
    WireBytes bytes = {0x13, 0x05, 0x01, 0x05, 0x02};
    bytes.resize(bytes.size() + 15, 0x00);
    bytes.insert(bytes.end(), {'a', 'n', 'n'});
    bytes.resize(bytes.size() + 17, 0x00);
    bytes.insert(bytes.end(), {0x00, 0x00, 0x00, 0x4D});
    return bytes;
}

std::string RelayedToPlayer2(WireVectorDevice& device) {
    return "to 2: " + tests::Hex(device.GetPlayerPacket(2));
}

TEST(MatchFlowVectorTest, TheHostsMatchMessagesAsBytesBothWays) {
    const SWireVector vectors[] = {
        // 16 start loading, to device 2: 10, its player 2, map 4, time limit 10 minutes (00 00 00 0A), score limit
        // 300 (00 00 01 2C), game mode 2, at most 8 players, then the option bytes aim assist 0, weapons stay 0,
        // friendly fire 1, auto balance 0, killchains 0. A client reads it as device 2's; killchains 01 turns
        // them on.
        {"start loading",
         true,
         {0x10, 0x02, 0x04, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x01, 0x2C, 0x02, 0x08, 0x00, 0x00, 0x01, 0x00, 0x00},
         WriteStartLoading,
         Settings,
         "me 2 map 4 minutes 10 score 300 mode 2 most 8 friendly 1 killchains 0",
         17,
         0x01,
         "me 2 map 4 minutes 10 score 300 mode 2 most 8 friendly 1 killchains 1"},
        // 132 match begin: 84, countdown end 10500 (00 00 29 04); 05 in the last byte makes 10501.
        {"match begin",
         true,
         {0x84, 0x00, 0x00, 0x29, 0x04},
         IntoBroadcast([](WireVectorDevice& d) {
             d.GetMatchClock().countdownEnd = 10500;
             d.SendMatchBegin();
         }),
         Clock,
         "running 0 counting 1 end 10500 elapsed 0",
         4,
         0x05,
         "running 0 counting 1 end 10501 elapsed 0"},
        // 135 match state: 87, countdown end 10500 (00 00 29 04), elapsed 70000 (00 01 11 70), running 01,
        // counting down 00.
        {"match state",
         true,
         {0x87, 0x00, 0x00, 0x29, 0x04, 0x00, 0x01, 0x11, 0x70, 0x01, 0x00},
         IntoBroadcast([](WireVectorDevice& d) {
             d.GetMatchClock().countdownEnd = 10500;
             d.GetMatchClock().elapsed = 70000;
             d.SetMatchRunning(true);
             d.MP_ServerSendMatchState();
         }),
         Clock,
         "running 1 counting 0 end 10500 elapsed 70000",
         10,
         0x01,
         "running 1 counting 1 end 10500 elapsed 70000"},
        // 110 accuracy: 6E, player 2, 75 percent (4B) from 3 hits of 4 shots.
        {"accuracy",
         true,
         {0x6E, 0x02, 0x4B},
         IntoBroadcast([](WireVectorDevice& d) {
             d.GetPlayer(2).hitCount = 3;
             d.GetPlayer(2).volleyCount = 4;
             d.UpdateAccuracy(2, true);
         }),
         [](WireVectorDevice& d) {
             return PerPlayer(d, [](const MpPlayer& p) { return static_cast<int32_t>(p.accuracy); });
         },
         "0 0 75 0 ",
         2,
         0x32,
         "0 0 50 0 "},
        // 48 revive progress: 30, downed player 2, reviver 3, begun at session time 5000 (00 00 13 88), 01 begun.
        // Player 2's timer for reviver 3 holds the start; 00 in the last byte breaks it off.
        {"revive progress",
         true,
         {0x30, 0x02, 0x03, 0x00, 0x00, 0x13, 0x88, 0x01},
         IntoBroadcast([](WireVectorDevice& d) { d.SendReviveProgress(2, 3, 5000, true); }),
         [](WireVectorDevice& d) { return PerPlayer(d, [](const MpPlayer& p) { return p.reviveTimers[3]; }); },
         "0 0 5000 0 ",
         7,
         0x00,
         "0 0 0 0 "},
        // 31 respawn: 1F, session time 4000 (00 00 0F A0), player 2, spawn point 77 (00 00 00 4D).
        {"respawn",
         true,
         {0x1F, 0x00, 0x00, 0x0F, 0xA0, 0x02, 0x00, 0x00, 0x00, 0x4D},
         nullptr,
         [](WireVectorDevice& d) { return PerPlayer(d, [](const MpPlayer& p) { return p.lastSpawnPointId; }); },
         "-1 -1 77 -1 ",
         9,
         0x4E,
         "-1 -1 78 -1 "},
        // 19 new player: 13, player 5, in use 01, device 5, the 16 description bytes from the team on (team 2, then
        // zeros), the name in 20 bytes ("ann" and zeros), spawn point 77 (00 00 00 4D). 01 in the team's byte
        // puts the player in team 1.
        {"new player", true, NewPlayerBytes(), nullptr,
         [](WireVectorDevice& d) {
             const int32_t record = d.GetPlayerIndexForDevice(5);
             return std::string(record >= 0 ? d.GetPlayerRecord(record).name : "none") + " team " +
                    std::to_string(d.HasPlayer(5) ? d.GetPlayer(5).team : -1);
         },
         "ann team 2", 4, 0x01, "ann team 1"},
        // 47 team switch: 2F, player 2, 01, new team 2; 01 in the last byte is team 1.
        {"team switch",
         true,
         {0x2F, 0x02, 0x01, 0x02},
         nullptr,
         [](WireVectorDevice& d) { return PerPlayer(d, [](const MpPlayer& p) { return p.team; }); },
         "0 0 2 0 ",
         3,
         0x01,
         "0 0 1 0 "},
        // 67 connection status: 43, player 2, status 2 (bad).
        {"connection status",
         true,
         {0x43, 0x02, 0x02},
         nullptr,
         [](WireVectorDevice& d) {
             return PerPlayer(d, [](const MpPlayer& p) { return static_cast<int32_t>(p.connectionStatus); });
         },
         "0 0 2 0 ",
         2,
         0x01,
         "0 0 1 0 "},
    };
    for (const SWireVector& vector : vectors) {
        tests::CheckWireVector(vector);
    }
}

TEST(MatchFlowVectorTest, AClientsMatchMessagesAsBytesBothWays) {
    const tests::ChatTextHost texts;
    static const CComponentMPChatInfo chat = tests::ChatPhrases();
    const SWireVector vectors[] = {
        // 130 quick chat: 82, team filter 0 (everybody), sender 1, chat message 1600 (00 00 06 40). The host shows
        // the sender's chat mark and passes it to the others; sender 2 is not the sending device's player.
        {"quick chat",
         false,
         {0x82, 0x00, 0x01, 0x00, 0x00, 0x06, 0x40},
         nullptr,
         [](WireVectorDevice& d) {
             return PerPlayer(d, [](const MpPlayer& p) { return p.chatIndicatorMs > 0 ? 1 : 0; }) + RelayedToPlayer2(d);
         },
         "0 1 0 0 to 2: 82 0 1 0 0 6 40 ",
         2,
         0x02,
         "0 0 0 0 to 2: ",
         {},
         [](WireVectorDevice& d) {
             d.SetManagerData(GameMpManager::kChatTemplateId, CComponentMPChatInfo::kTypeId, &chat);
         }},
        // 151 jetpack on: 97, player 1. The host marks it and passes it on.
        {"jetpack on",
         false,
         {0x97, 0x01},
         IntoBroadcast([](WireVectorDevice& d) { d.SendJetpackOn(1); }),
         [](WireVectorDevice& d) {
             return PerPlayer(d, [](const MpPlayer& p) { return p.jetpack ? 1 : 0; }) + RelayedToPlayer2(d);
         },
         "0 1 0 0 to 2: 97 1 ",
         1,
         0x02,
         "0 0 0 0 to 2: "},
        // 152 jetpack off: 98, player 1.
        {"jetpack off",
         false,
         {0x98, 0x01},
         IntoBroadcast([](WireVectorDevice& d) { d.SendJetpackOff(1); }),
         RelayedToPlayer2,
         "to 2: 98 1 ",
         1,
         0x02,
         "to 2: "},
        // 129 mounted gun left: 81, the sender's own player 1.
        {"mounted gun left",
         false,
         {0x81, 0x01},
         IntoBroadcast([](WireVectorDevice& d) { d.SendLeaveGun(); }),
         RelayedToPlayer2,
         "to 2: 81 1 ",
         1,
         0x02,
         "to 2: "},
    };
    for (const SWireVector& vector : vectors) {
        tests::CheckWireVector(vector);
    }
}

} // namespace
} // namespace matchflowvectors
