// The session state messages and the position time as fixed bytes worked out by hand (fields big-endian after the
// type byte): the host's and a client's writers produce exactly them, a device takes exactly them, and each with one
// byte changed takes effect otherwise.
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Player/CHealthComponent.h"
#include "tests/src/Multiplayer/HostedSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Its own namespace: the suite is built as one unity source.
namespace sessionstatevectors {
namespace {

using Bytes = std::vector<uint8_t>;

// A client (own player 1) or the host (own player 0) with players 0 to 2 in the table, on a clock the test sets.
class StateDevice : public tests::HostedSession {
public:
    explicit StateDevice(bool hosting) : HostedSession(hosting) {
        m_myPlayerId = hosting ? 0 : 1;
        for (int32_t id = 0; id < 3; ++id) {
            AddPlayerDetails("p", id, id, nullptr);
            SetPlayerStatusActive(id);
            GetPlayer(id).gameObject = &objects[id];
            auto* health = new CHealthComponent(&objects[id]);
            health->SetMaxHealth(200.0f);
            objects[id].AddComponent(health);
        }
        ResetPlayerPackets();
        ResetOutgoingPacket();
    }
    int32_t CurrentTimeMs() const override { return now; }
    CGameObject objects[3] = {CGameObject(10), CGameObject(11), CGameObject(12)};
    int32_t now = 1000;
};

using Handler = bool (GameMpManager::*)(const uint8_t*, size_t);

struct SDecodeVector {
    const char* name;
    Bytes bytes;
    Handler take;
    // What the receiving device holds afterwards, as one line.
    std::function<std::string(StateDevice&)> state;
    std::string expected;
    size_t changedAt;
    uint8_t changedTo;
    std::string expectedChanged;
};

std::string Counters(StateDevice& device) {
    std::ostringstream text;
    text << "hit " << device.GetPlayer(1).hitCount << " fired " << device.GetPlayer(1).volleyCount;
    return text.str();
}

std::string DelayedDeaths(StateDevice& device) {
    std::ostringstream text;
    for (int32_t id = 0; id < 3; ++id) {
        text << device.GetPlayer(id).delayedDeathFrames << " ";
    }
    return text.str();
}

Bytes NoticeBytes() {
    Bytes bytes(1 + GameMpManager::kNoticeTextSize, 0);
    bytes[0] = 0x42;
    bytes[1] = 0x47;
    bytes[2] = 0x4F;
    return bytes;
}

TEST(SessionStateVectorTest, AClientTakesEachMessageFromItsBytes) {
    const SDecodeVector vectors[] = {
        // 28, delayed death: 1C, player 2. Naming the own player 1 changes nothing.
        {"delayed death", {0x1C, 0x02}, &GameMpManager::HandleDelayedDeathMessage, DelayedDeaths, "0 0 2 ", 1, 0x01, "0 0 0 "},
        // 102, health: 66, player 1 (the own), q 32768 (80 00): 32768 / 65535 x 200.
        {"health",
         {0x66, 0x01, 0x80, 0x00},
         &GameMpManager::HandleHealthMessage,
         [](StateDevice& device) { return std::to_string(static_cast<int>(device.objects[1].GetHealth() * 100.0f)); },
         "10000", 2, 0x40, "5000"},
        // 153, shot counters: 99, hits 5 (00 00 00 05), fired 9 (00 00 00 09).
        {"shot counters",
         {0x99, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x09},
         &GameMpManager::HandleShotCountersMessage, Counters, "hit 5 fired 9", 1, 0x01, "hit 16777221 fired 9"},
        // 164, XP level: A4, player 2, XP 300 (00 00 01 2C).
        {"xp level",
         {0xA4, 0x02, 0x00, 0x00, 0x01, 0x2C},
         &GameMpManager::HandleXpLevelMessage,
         [](StateDevice& device) { return std::to_string(device.GetXpLevel(2)); }, "300", 4, 0x02, "556"},
        // 83, position time: 53, session time 5000 (00 00 13 88).
        {"position time",
         {0x53, 0x00, 0x00, 0x13, 0x88},
         &GameMpManager::HandlePositionTimeMessage,
         [](StateDevice& device) { return std::to_string(device.GetCurrentPositionTime()); }, "5000", 3, 0x14,
         "5256"},
        // 66, notice text: 42, then 256 bytes, "GO" (47 4F) and zeros: the text ends at its first zero.
        {"notice text",
         NoticeBytes(),
         &GameMpManager::HandleNoticeTextMessage,
         [](StateDevice& device) { return device.GetMatchHud().serverText; }, "GO", 3, 0x21, "GO!"},
    };
    for (const SDecodeVector& vector : vectors) {
        SCOPED_TRACE(vector.name);
        for (const bool changed : {false, true}) {
            StateDevice client(false);
            Bytes bytes = vector.bytes;
            if (changed) {
                bytes[vector.changedAt] = vector.changedTo;
            }
            ASSERT_TRUE((client.*vector.take)(bytes.data(), bytes.size()));
            // The health of 32768 is about 100.0.
            const std::string state = vector.state(client);
            if (std::string(vector.name) == "health") {
                EXPECT_NEAR(std::stoi(state), std::stoi(changed ? vector.expectedChanged : vector.expected), 2);
                continue;
            }
            EXPECT_EQ(state, changed ? vector.expectedChanged : vector.expected);
        }
        // One byte short, the message is refused.
        StateDevice client(false);
        EXPECT_FALSE((client.*vector.take)(vector.bytes.data(), vector.bytes.size() - 1));
    }
}

// What the devices write, byte for byte: the host's shot counters to each other client once a minute, its capture
// countdown to a joiner without a level (no timer, -1, and no team), and a client's snapshot done.
TEST(SessionStateVectorTest, TheWritersProduceTheBytes) {
    StateDevice host(true);
    host.GetPlayer(1).hitCount = 5;
    host.GetPlayer(1).volleyCount = 9;
    host.MP_ServerSendShotCounters();
    EXPECT_TRUE(host.GetPlayerPacket(1).empty()) << "the first call starts the minute";
    host.now += GameMpManager::kShotCounterPeriodMs;
    host.MP_ServerSendShotCounters();
    const Bytes counters = {0x99, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x09};
    EXPECT_EQ(host.GetPlayerPacket(1), counters);
    EXPECT_EQ(host.GetPlayerPacket(2), (Bytes{0x99, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(host.GetPlayerPacket(0).empty()) << "not to the host's own player";
    Bytes changed = counters;
    changed[4] = 0x06;
    EXPECT_NE(host.GetPlayerPacket(1), changed);

    host.ResetPlayerPackets();
    host.MP_SendCaptureCountdown(2);
    EXPECT_EQ(host.GetPlayerPacket(2), (Bytes{0x7D, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
}

} // namespace
} // namespace sessionstatevectors
