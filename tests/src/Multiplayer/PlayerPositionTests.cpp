// Players' positions: the bytes of messages 83 and 20, a client taking them, the render position behind the
// render delay (interpolated, extrapolated, stalled, snapped) and the host's update rates.
#include "Multiplayer/CPlayerMultiplayerComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "tests/src/Multiplayer/HostedSession.h"
#include "tests/src/Multiplayer/ScriptedLink.h"
#include "tests/vantor/CapturingLogSink.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using vantor::core::aabbox3df;
using vantor::core::vector3df;

// A device on a clock the test sets, with one step a unit over the world box.
class PositionDevice : public tests::HostedSession {
public:
    explicit PositionDevice(bool hosting) : HostedSession(hosting) {
        SetWorldBox(aabbox3df(vector3df(0.0f, 0.0f, 0.0f), vector3df(65535.0f, 65535.0f, 65535.0f)));
    }
    int32_t CurrentTimeMs() const override { return now; }
    void SetTransport(std::unique_ptr<Comms> transport) { m_transport = std::move(transport); }
    int32_t now = 0;
};

TEST(PlayerPositionTest, APositionTravelsAsItsTimeAndSteps) {
    PositionDevice host(true);
    CGameObject avatar(1);
    avatar.SetRotation(0.0f, 0.0f, -90.0f);
    host.GetPlayer(1).gameObject = &avatar;
    host.GetPlayer(1).positionHistory.Record({0.0f, 32768.0f, 65535.0f}, 5000);
    Bytes bytes;
    GameMpManager::WritePositionTime(5000, bytes);
    ASSERT_TRUE(host.MP_WritePlayerPosition(1, bytes));
    EXPECT_EQ(bytes, (Bytes{0x53, 0, 0, 0x13, 0x88, 0x14, 0x01, 0, 0, 0x80, 0, 0xFF, 0xFF, 0xC0, 0}));
    EXPECT_FALSE(host.MP_WritePlayerPosition(2, bytes)) << "nothing drawn yet";

    // A client takes the sample at the time of the 83 before it and turns the avatar; its own echo it ignores.
    PositionDevice client(false);
    CGameObject seen(2);
    client.GetPlayer(1).gameObject = &seen;
    ASSERT_TRUE(client.HandlePositionTimeMessage(bytes.data(), 5));
    ASSERT_TRUE(client.HandlePlayerPositionMessage(bytes.data() + 5, 10));
    const PlayerPositionHistory& received = client.GetPlayer(1).receivedPositions;
    ASSERT_EQ(received.GetCount(), 1);
    EXPECT_EQ(received.GetRecord(0).time, 5000);
    EXPECT_EQ(received.GetRecord(0).y, 32768.0f);
    EXPECT_FLOAT_EQ(seen.GetRotation().Z, 270.0f);
    Bytes own = Bytes(bytes.begin() + 5, bytes.end());
    own[1] = 0;
    ASSERT_TRUE(client.HandlePlayerPositionMessage(own.data(), own.size()));
    EXPECT_EQ(client.GetPlayer(0).receivedPositions.GetCount(), 0) << "its own player";
    own[1] = 12;
    EXPECT_FALSE(client.HandlePlayerPositionMessage(own.data(), own.size()));
    EXPECT_FALSE(client.HandlePlayerPositionMessage(own.data(), 9));
}

// Samples along x, one unit a millisecond, every 67 ms from 1000; drawn 190 ms behind.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        device.GetPlayer(1).renderDelayMs = 190;
        device.GetPlayer(1).gameObject = &avatar;
    }
    void Receive(int32_t time, float x) {
        GameMpManager::AddReceivedPositionSample({x, 0.0f, 0.0f, time}, device.GetPlayer(1).receivedPositions);
    }
    // One frame at the time: the render position, the drawn list taking it.
    vector3df Frame(int32_t now, bool& snapped) {
        device.now = now;
        MpPlayer& player = device.GetPlayer(1);
        const vector3df at = device.GetNextRender(1, avatar.GetPosition(), player.receivedPositions,
                                                  player.positionHistory, snapped);
        avatar.SetPosition(at);
        player.positionHistory.Record(at, device.GetSessionTime());
        return at;
    }

    PositionDevice device{false};
    CGameObject avatar{1};
};

TEST_F(RenderTest, ASampleAtTheRenderTimeIsDrawnExactlyAndTheDelayAlwaysInterpolates) {
    for (int32_t i = 0; i < 3; ++i) {
        Receive(1000 + 67 * i, static_cast<float>(67 * i));
    }
    bool snapped = true;
    EXPECT_EQ(Frame(1067 + 190, snapped), vector3df(67.0f, 0.0f, 0.0f));
    EXPECT_FALSE(snapped);

    // The sender goes on every 67 ms, the frames every 33 ms: never ahead of the samples.
    int32_t next = 1000 + 67 * 3;
    for (int32_t now = 1300; now < 4000; now += 33) {
        while (next <= now) {
            Receive(next, static_cast<float>(next - 1000));
            next += 67;
        }
        const vector3df at = Frame(now, snapped);
        EXPECT_NEAR(at.X, static_cast<float>(now - 190 - 1000), 0.01f) << now;
    }
    EXPECT_EQ(device.GetPlayer(1).extrapolationCount, 0);
    EXPECT_EQ(device.GetPlayer(1).stallCount, 0);
}

TEST_F(RenderTest, AStoppedSenderIsExtrapolatedFor59MsThenStalls) {
    for (int32_t i = 0; i < 4; ++i) {
        Receive(1000 + 67 * i, static_cast<float>(67 * i));
    }
    const int32_t newest = 1000 + 67 * 3;
    bool snapped = false;
    Frame(newest + 190 - 20, snapped);
    // From the newest sample on: ahead of it until 59 ms past it, then standing.
    for (int32_t past = 0; past <= 59; past += 20) {
        Frame(newest + 190 + past, snapped);
    }
    EXPECT_EQ(device.GetPlayer(1).extrapolationCount, 3);
    EXPECT_GT(avatar.GetPosition().X, 201.0f) << "moved on along the last speed";
    const vector3df standing = avatar.GetPosition();
    Frame(newest + 190 + 60, snapped);
    Frame(newest + 190 + 93, snapped);
    EXPECT_EQ(device.GetPlayer(1).stallCount, 2);
    EXPECT_EQ(avatar.GetPosition(), standing);
}

TEST_F(RenderTest, AJumpOfMoreThan400UnitsIsShownAtOnce) {
    Receive(1000, 0.0f);
    Receive(1067, 10.0f);
    Receive(1134, 411.0f);
    bool snapped = true;
    Frame(1040 + 190, snapped);
    EXPECT_FALSE(snapped) << "a step of 10";
    EXPECT_EQ(Frame(1100 + 190, snapped), vector3df(411.0f, 0.0f, 0.0f));
    EXPECT_TRUE(snapped);
}

TEST_F(RenderTest, ADrawnPositionAheadOfTheClockDoesNotFlingTheSpeed) {
    Receive(1000, 0.0f);
    Receive(1067, 67.0f);
    device.now = 2000;
    PlayerPositionHistory drawn;
    drawn.Record({67.0f, 0.0f, 0.0f}, 2500);
    EXPECT_EQ(device.MP_GetVelocity(device.GetPlayer(1).receivedPositions, drawn), vector3df());
    drawn.Record({67.0f, 0.0f, 0.0f}, 2600);
    device.now = 4000;
    EXPECT_NEAR(device.MP_GetVelocity(device.GetPlayer(1).receivedPositions, drawn).X, 59.0f, 0.01f)
        << "a long gap moves at most the extrapolation's reach";
}

TEST(PlayerPositionTest, FarPlayersGetTwoThirdsOfTheRateUnlessTheReceiverHoldsTheLongRangeWeapon) {
    PositionDevice host(true);
    host.GetPlayer(0).positionHistory.Record({0.0f, 0.0f, 0.0f}, 10);
    host.GetPlayer(1).positionHistory.Record({50.0f, 0.0f, 0.0f}, 10);
    host.GetPlayer(2).positionHistory.Record({150.0f, 0.0f, 0.0f}, 10);
    host.GetPlayer(3);
    EXPECT_EQ(host.GetPositionRate(0, 1), 15);
    EXPECT_EQ(host.GetPositionRate(0, 2), 10);
    EXPECT_EQ(host.GetPositionRate(1, 2), 15) << "100 apart";
    EXPECT_EQ(host.GetPositionRate(0, 3), 5) << "nothing drawn: not in sight";
    CGameObject sniper(4);
    auto* remote = new RemotePlayerComponent(&sniper);
    sniper.AddComponent(remote);
    host.GetPlayer(4).gameObject = &sniper;
    host.GetPlayer(4).positionHistory.Record({-200.0f, 0.0f, 0.0f}, 10);
    EXPECT_EQ(host.GetPositionRate(4, 2), 10);
    remote->SetCurrentWeaponId(GameMpManager::kLongRangeWeapon);
    EXPECT_EQ(host.GetPositionRate(4, 2), 15);
}

// A client's own player records itself each frame through its multiplayer component (type 156), and the client
// sends its newest position to the host at most every 67 ms, unreliably: 83 with the match time, then 20. Once the
// transport has let the host go it sends nothing.
TEST(PlayerPositionTest, AClientSendsItsOwnRecordedPositionToTheHostEvery67Ms) {
    PositionDevice client(false);
    auto transport = std::make_unique<tests::ScriptedLinkComms>(&client);
    tests::ScriptedLinkComms* link = transport.get();
    client.SetTransport(std::move(transport));
    CGameObject me(1);
    auto* recorder = new CPlayerMultiplayerComponent(&me);
    me.AddComponent(recorder);
    me.SetPosition({10.0f, 20.0f, 30.0f});
    client.GetPlayer(0).gameObject = &me;
    std::vector<int32_t> sentAt;
    for (client.now = 1000; client.now < 1330; client.now += 33) {
        recorder->Update(33);
        client.SendPositions();
        if (link->sent.empty()) {
            continue;
        }
        sentAt.push_back(client.now);
        const uint32_t time = static_cast<uint32_t>(client.GetMatchTime());
        // Header: unreliable, id 0, nothing to acknowledge. 83: the time. 20: player 0, steps 10, 20, 30, yaw and
        // pitch 0.
        const Bytes expected = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                0x53, static_cast<uint8_t>(time >> 24), static_cast<uint8_t>(time >> 16),
                                static_cast<uint8_t>(time >> 8), static_cast<uint8_t>(time),
                                0x14, 0x00, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x00, 0x00};
        ASSERT_EQ(link->sent.size(), 1u);
        EXPECT_EQ(link->sent.front(), expected) << client.now;
        link->sent.clear();
    }
    EXPECT_EQ(sentAt, (std::vector<int32_t>{1099, 1198, 1297})) << "the first call starts the timer";
    EXPECT_GE(client.GetPlayer(0).positionHistory.GetCount(), 2);

    link->ClearDevice(0);
    vantor::testing::ScopedCapturingLogSink log;
    for (int frame = 0; frame < 5; ++frame, client.now += 33) {
        recorder->Update(33);
        client.SendPositions();
    }
    EXPECT_TRUE(link->sent.empty());
    EXPECT_FALSE((*log).contains("MP_ClientSendPositionsMessage: m_playerPositions message failed\n"))
        << "no failure reported for a host that is gone";
}

// A hosting transport with eleven connected devices that counts the bytes each device was sent.
class CountingLinkComms : public Comms {
public:
    CountingLinkComms() : Comms(true) {
        AddDevice("host", sockaddr_in{}, kDeviceKnown);
        for (int i = 1; i < 12; ++i) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(i));
            names.push_back("peer" + std::to_string(i));
            devices.push_back(AddDevice(names.back().c_str(), address, kDeviceConnected));
        }
        SetState(kStateInGame);
    }
    int32_t SendData(const uint8_t* /*datagram*/, size_t length, int32_t device, bool /*broadcast*/) override {
        bytesTo[device] += length;
        return 1;
    }
    std::vector<std::string> names;
    std::vector<int32_t> devices;
    std::map<int32_t, size_t> bytesTo;
};

// Twelve players close together, drawn every frame at 30 frames a second: each client hears the eleven others
// at the full rate, about 2.7 KB a second (13 header bytes, then a time and a position per player, 15 times).
TEST(PlayerPositionTest, TwelveNearPlayersCostEachClientAbout2700BytesASecond) {
    PositionDevice host(true);
    auto transport = std::make_unique<CountingLinkComms>();
    CountingLinkComms* link = transport.get();
    host.SetTransport(std::move(transport));
    host.AddPlayerDetails("host", 0, 0, nullptr);
    host.SetPlayerStatusActive(0);
    for (int32_t player = 1; player < 12; ++player) {
        host.AddPlayerDetails("peer", link->devices[static_cast<size_t>(player - 1)], player, nullptr);
        host.SetPlayerStatusActive(player);
    }
    constexpr int32_t kFrameMs = 33;
    constexpr int32_t kMeasuredFrom = 1000;
    constexpr int32_t kMeasuredTo = 4000;
    size_t before = 0;
    for (int32_t now = 0; now < kMeasuredTo; now += kFrameMs) {
        host.now = now;
        if (now < kMeasuredFrom) {
            before = link->bytesTo[link->devices[0]];
        }
        for (int32_t player = 0; player < 12; ++player) {
            host.GetPlayer(player).positionHistory.Record({100.0f + 5.0f * player, 100.0f, 100.0f + now * 0.01f},
                                                          now);
        }
        host.SendPositions();
    }
    const double perSecond =
        static_cast<double>(link->bytesTo[link->devices[0]] - before) * 1000.0 / (kMeasuredTo - kMeasuredFrom);
    EXPECT_NEAR(perSecond, 2700.0, 270.0);
    EXPECT_EQ(link->bytesTo.count(0), 0u) << "the host's own player is not sent to";
}

} // namespace
