// The host's NPC commands on the wire: each kind's fields (directions as unit steps, negative turn times as
// 0xFFFE, integers as their low bits), message 117 grouping them by NPC for every other active player, and no
// queue outside a session.
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageWords.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "tests/src/Objects/TestComponent.h"
#include "Level/CZone.h"
#include "Multiplayer/NpcCommandReader.h"
#include "Player/CHealthComponent.h"

#include "tests/src/Multiplayer/LoopbackSession.h"

#include "GameThread/GameTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tests {
namespace {

using Bytes = std::vector<uint8_t>;
using vantor::core::vector3df;

NPCCParams Command(int32_t kind, NPCCParams parameters) {
    parameters.kind = kind;
    return parameters;
}

NPCCParams Face(const vector3df& direction, int32_t time) {
    NPCCParams parameters;
    parameters.A = direction;
    parameters.i1 = time;
    return parameters;
}

NPCCParams Integers(int32_t i1, int32_t i2 = 0, int32_t i3 = 0) {
    NPCCParams parameters;
    parameters.i1 = i1;
    parameters.i2 = i2;
    parameters.i3 = i3;
    return parameters;
}

NPCCParams Reals(float f1, float f2) {
    NPCCParams parameters;
    parameters.f1 = f1;
    parameters.f2 = f2;
    return parameters;
}

// Without a world box every position travels as its minimum, six zero bytes.
TEST(NpcCommandStreamTest, EachKindWritesItsFields) {
    const GameMpManager session;
    const struct {
        const char* what;
        int32_t kind;
        NPCCParams parameters;
        Bytes bytes;
    } cases[] = {
        {"a turn east at once", 12, Face({3, 0, 0}, -1), {12, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFE}},
        {"a turn west at once, any negative", 12, Face({-2, 0, 0}, -3), {12, 0x00, 0x00, 0x7F, 0xFF, 0xFF, 0xFE}},
        {"over 300 ms, normalised with its height", 12, Face({0, 3, 4}, 300), {12, 0x7F, 0xFF, 0xCC, 0xCC, 0x01, 0x2C}},
        {"nothing to face", 12, Face({0, 0, 0}, 0), {12, 0x7F, 0xFF, 0x7F, 0xFF, 0x00, 0x00}},
        {"a row by its low byte", 0, Integers(3, 260, 9), {0, 3, 4}},
        {"a row with flags", 1, Integers(3, 4, 1), {1, 3, 4, 1}},
        {"a transition", 8, Integers(2, -1, 450), {8, 2, 255, 4}},
        {"a transition without duration", 8, Integers(2, 1, -1), {8, 2, 1, 255}},
        {"a layer's time", 6, Integers(2, 1500), {6, 2, 0x05, 0xDC}},
        {"a mixer", 27, Integers(1, 300, 2), {27, 1, 2, 0x01, 0x2C}},
        {"a zone and two places", 13, Integers(0x01020304), {13, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"strafe speeds", 20, Reals(3.0f, 2.0f), {20, 153, 204}},
        {"the physics' end", 5, Integers(7), {5}},
        {"a cloak off", 29, Integers(7), {29}},
    };
    for (const auto& c : cases) {
        Bytes packet;
        session.WriteNPCCommand(packet, Command(c.kind, c.parameters));
        EXPECT_EQ(packet, c.bytes) << c.what;
    }
    NPCCParams weight;
    weight.i1 = 4;
    weight.f1 = 0.5f;
    Bytes packet;
    session.WriteNPCCommand(packet, Command(9, weight));
    EXPECT_EQ(packet, (Bytes{9, 4, 127}));
    // Flags, two positions, a direction, the quaternion as unit steps and a vector as little-endian floats.
    NPCCParams start;
    start.Q = vantor::core::quaternion(0.0f, 0.0f, 0.0f, 2.0f);
    start.B = {1.0f, 0.0f, 0.0f};
    packet.clear();
    session.WriteNPCCommand(packet, Command(24, start));
    ASSERT_EQ(packet.size(), 1u + 2 + 6 + 8 + 12 + 6);
    EXPECT_EQ(Bytes(packet.begin() + 9, packet.begin() + 21),
              (Bytes{0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F}));
}

// The host's frame of commands: queued by two NPCs in turn, sent as one message 117 that the client's parser
// takes whole, the commands grouped by NPC in the order they first queued one, to the other player only.
TEST(NpcCommandStreamTest, TheHostSendsTheFramesCommandsGroupedByNpc) {
    auto toClient = std::make_shared<LoopbackWire>();
    LoopbackSession host(true, toClient, std::make_shared<LoopbackWire>());
    host.GetPlayer(0).active = true;
    host.GetPlayer(1).active = true;
    host.SetSessionBaseTime(GetTimeMs() - 1000);
    CGameObject first(1);
    CGameObject second(1);
    // NPCs: the first takes the first NPC id, the second the one a spawn message would carry.
    first.AddComponent(new TestComponent(&first, COMPONENT_NPC));
    second.AddComponent(new TestComponent(&second, COMPONENT_NPC));
    host.RegisterNetObject(&first);
    host.RegisterNetObject(&second);
    host.SetNPCNetworkId(&second, 104);

    host.SendNPCCommands();
    EXPECT_TRUE(toClient->empty()) << "nothing queued, nothing sent";
    const auto face = [&](CGameObject& npc, const vector3df& direction, int32_t time) {
        host.GetPendingNpcParameters() = Face(direction, time);
        host.AddNPCCommand(&npc, 12, 0);
    };
    face(first, {3, 0, 0}, 0);
    face(second, {-2, 0, 0}, -3);
    host.GetPendingNpcParameters().i1 = 1;
    host.AddNPCCommand(&first, 19, 0);
    host.SendNPCCommands();

    ASSERT_EQ(toClient->size(), 1u);
    const Bytes& datagram = toClient->front();
    EXPECT_EQ(datagram[0], 1) << "reliable";
    const Bytes message(datagram.begin() + Comms::kHeaderSize, datagram.end());
    ASSERT_EQ(message.size(), 7u + 2 + 7 + 2 + 2 + 7 + 1);
    EXPECT_EQ(message[0], GameMpManager::kMessageNpcCommands);
    EXPECT_EQ(message_words::GetHalf(&message[1]), message.size());
    const uint32_t time = message_words::GetWord(&message[3]);
    EXPECT_GE(time, 1000u);
    EXPECT_LT(time, 60000u);
    EXPECT_EQ(Bytes(message.begin() + 7, message.end()),
              (Bytes{0x80, 100, 12, 0xFF, 0xFF, 0x7F, 0xFF, 0x00, 0x00, 19,  1,
                     0x80, 104, 12, 0x00, 0x00, 0x7F, 0xFF, 0xFF, 0xFE, 0xFF}));

    // The client's parser takes it as one message of its own length.
    LoopbackSession client(false, std::make_shared<LoopbackWire>(), std::make_shared<LoopbackWire>());
    client.ParseGameMessages(message.data(), message.size(), 0);
    size_t size = 0;
    int32_t device = -1;
    ASSERT_NE(client.PopGameMessage(size, device), nullptr);
    EXPECT_EQ(size, message.size());

    // The next frame starts empty.
    host.ClearNPCCommands();
    host.SendNPCCommands();
    EXPECT_EQ(toClient->size(), 1u);
}

TEST(NpcCommandStreamTest, OutsideASessionNothingIsQueued) {
    GameMpManager alone;
    CGameObject npc(1);
    alone.RegisterNetObject(&npc);
    alone.GetPendingNpcParameters().i1 = 5;
    alone.AddNPCCommand(&npc, 21, 0);
    EXPECT_TRUE(alone.GetNPCCommands().empty());
    EXPECT_EQ(alone.GetPendingNpcParameters().i1, 0) << "the pending parameters are spent all the same";
}

// The host's message for a frame, byte by byte (the time is the session's): an NPC whose only command is kind 5,
// and a frame whose only commands are a dead NPC's.
TEST(NpcCommandStreamTest, TheFramesMessageIsItsTimeItsGroupsAndTheEndMark) {
    auto toClient = std::make_shared<LoopbackWire>();
    LoopbackSession host(true, toClient, std::make_shared<LoopbackWire>());
    host.GetPlayer(0).active = true;
    host.GetPlayer(1).active = true;
    host.SetSessionBaseTime(GetTimeMs() - 5000);
    CGameObject npc(1);
    npc.AddComponent(new TestComponent(&npc, COMPONENT_NPC));
    host.RegisterNetObject(&npc);
    host.AddNPCApplyLayerFilterCommand(&npc);
    host.SendNPCCommands();
    ASSERT_EQ(toClient->size(), 1u);
    Bytes message(toClient->front().begin() + Comms::kHeaderSize, toClient->front().end());
    ASSERT_EQ(message.size(), 11u);
    const uint32_t time = message_words::GetWord(&message[3]);
    EXPECT_GE(time, 5000u);
    message[3] = message[4] = message[5] = message[6] = 0;
    EXPECT_EQ(message, (Bytes{0x75, 0x00, 0x0B, 0, 0, 0, 0, 0x80, 100, 0x05, 0xFF}));

    toClient->clear();
    host.ClearNPCCommands();
    auto* health = new CHealthComponent(&npc);
    health->SetHealth(0.0f);
    npc.AddComponent(health);
    ASSERT_TRUE(npc.IsDead());
    host.AddNPCApplyLayerFilterCommand(&npc);
    host.SendNPCCommands();
    ASSERT_EQ(toClient->size(), 1u);
    message.assign(toClient->front().begin() + Comms::kHeaderSize, toClient->front().end());
    ASSERT_EQ(message.size(), 8u) << "type, length, time, end mark";
    EXPECT_EQ(message[0], 0x75);
    EXPECT_EQ(message_words::GetHalf(&message[1]), 8u);
    EXPECT_EQ(message[7], 0xFF);
    EXPECT_EQ(host.GetNPCCommands().front().commands.size(), 1u) << "kept until the next frame's clearing";
}

// A client side: an NPC it knows by id 100, a message writer for the host's stream, and the replay clock.
class NpcCommandReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        npc.AddComponent(new TestComponent(&npc, COMPONENT_NPC));
        npc.SetActive(true);
        client.RegisterNetObject(&npc);
        ASSERT_EQ(client.GetNpcNetworkId(&npc), 100);
        client.SetNpcRenderDelay(200);
    }
    // Message 117 of the host's time with the given stream after the time.
    static Bytes Message(uint32_t time, const Bytes& stream) {
        Bytes message{GameMpManager::kMessageNpcCommands, 0, 0, 0, 0, 0, 0};
        message_words::PutWord(&message[3], time);
        message.insert(message.end(), stream.begin(), stream.end());
        message_words::PutHalf(&message[1], static_cast<uint16_t>(message.size()));
        return message;
    }
    // Kind 25 (put at a place) with the position's three 16-bit steps.
    static Bytes PutAt(uint16_t x) { return {25, static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x), 0, 0, 0, 0}; }
    void Receive(const Bytes& message) { ASSERT_TRUE(client.HandleNpcCommandsMessage(message.data(), message.size())); }
    // Replays what is due at this session time.
    void ReplayAt(int32_t sessionTime) {
        client.SetSessionBaseTime(GetTimeMs() - sessionTime);
        client.ApplyDueNPCCommands();
    }
    size_t Waiting() const {
        return client.GetNPCCommands().empty() ? 0 : client.GetNPCCommands().front().commands.size();
    }

    LoopbackSession client{false, std::make_shared<LoopbackWire>(), std::make_shared<LoopbackWire>()};
    CGameObject npc{1};
};

TEST_F(NpcCommandReplayTest, CommandsDecodeToTheHostsValues) {
    client.SetWorldBox(vantor::core::aabbox3df(vector3df(0, 0, 0), vector3df(65535, 65535, 65535)));
    const struct {
        const char* what;
        Bytes stream;
        int32_t i1;
        int32_t i2;
        int32_t i3;
        float f1;
    } cases[] = {
        {"1250 ms arrives as 1200", {8, 2, 1, 12}, 2, 1, 1200, 0.0f},
        {"no duration, no direction", {8, 2, 255, 255}, 2, -1, -1, 0.0f},
        {"a weight byte", {9, 4, 255}, 4, 0, 0, 1.0f},
        {"a turn at once", {12, 0x7F, 0xFF, 0x7F, 0xFF, 0xFF, 0xFE}, -1, 0, 0, 0.0f},
        {"a turn over 300 ms", {12, 0x7F, 0xFF, 0x7F, 0xFF, 0x01, 0x2C}, 300, 0, 0, 0.0f},
        {"speed 6 and 1", {20, 0, 255}, 0, 0, 0, 6.0f},
        {"a layer's time", {6, 2, 0x05, 0xDC}, 2, 1500, 0, 0.0f},
        {"a mixer", {27, 1, 2, 0x01, 0x2C}, 1, 300, 2, 0.0f},
        {"a row with flags", {1, 3, 4, 1}, 3, 4, 1, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        client.ClearNPCCommands();
        Bytes stream{0x80, 100};
        stream.insert(stream.end(), c.stream.begin(), c.stream.end());
        stream.push_back(0xFF);
        Receive(Message(500, stream));
        ASSERT_EQ(Waiting(), 1u);
        const NPCCParams& p = client.GetNPCCommands().front().commands.front();
        EXPECT_EQ(p.kind, c.stream[0]);
        EXPECT_EQ(p.time, 500);
        EXPECT_EQ(p.i1, c.i1);
        EXPECT_EQ(p.i2, c.i2);
        EXPECT_EQ(p.i3, c.i3);
        EXPECT_FLOAT_EQ(p.f1, c.f1);
    }
    Bytes written;
    NPCCParams speeds;
    speeds.kind = 20;
    speeds.f1 = 6.0f;
    speeds.f2 = 1.0f;
    client.WriteNPCCommand(written, speeds);
    EXPECT_EQ(written, (Bytes{20, 0, 255}));
    // A position comes back as the host quantised it.
    client.ClearNPCCommands();
    Receive(Message(500, {0x80, 100, 25, 0x01, 0x00, 0x00, 0x20, 0xFF, 0xFF, 0xFF}));
    ASSERT_EQ(Waiting(), 1u);
    const vector3df at = client.GetNPCCommands().front().commands.front().A;
    EXPECT_EQ(at, vector3df(256, 32, 65535));
}

// Hostile streams stop within their message with one log line; the datagram's next message is read all the same.
TEST_F(NpcCommandReplayTest, AHostileStreamStopsWithinItsMessage) {
    const struct {
        const char* what;
        Bytes stream;
        size_t queued;
    } cases[] = {
        {"no end mark", {0x80, 100, 5, 5}, 2},
        {"a command cut short", {0x80, 100, 5, 13, 0, 0}, 1},
        {"an unknown kind", {0x80, 100, 5, 30, 5, 0xFF}, 1},
        {"a group without its id", {0x80}, 0},
        {"an id outside the NPC range", {0x80, 12, 5, 0x80, 254, 5, 0x80, 100, 5, 0xFF}, 1},
        {"an unknown NPC", {0x80, 101, 25, 0, 0, 0, 0, 0, 0, 0x80, 100, 5, 0xFF}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        client.ClearNPCCommands();
        Receive(Message(100, c.stream));
        EXPECT_EQ(Waiting(), c.queued);
    }
    // Through the parser: a message whose length runs past the datagram is refused, then two messages in one
    // datagram, the first without its end mark: the second's command is queued too.
    client.ClearNPCCommands();
    Bytes past = Message(100, {0x80, 100, 5, 0xFF});
    message_words::PutHalf(&past[1], 2000);
    client.ParseGameMessages(past.data(), past.size(), 0);
    client.HandleincomingMessages();
    EXPECT_EQ(Waiting(), 0u);
    Bytes datagram = Message(100, {0x80, 100, 5});
    const Bytes second = Message(120, {0x80, 100, 5, 0xFF});
    datagram.insert(datagram.end(), second.begin(), second.end());
    client.ParseGameMessages(datagram.data(), datagram.size(), 0);
    client.HandleincomingMessages();
    EXPECT_EQ(Waiting(), 2u);
    // The reader never reads past its bytes.
    const uint8_t three[] = {1, 2, 3};
    NpcCommandReader reader(three, sizeof three);
    EXPECT_EQ(reader.ReadWord(), 0u);
    EXPECT_TRUE(reader.HasOverflow());
    EXPECT_EQ(reader.ReadByte(), 0);
}

TEST_F(NpcCommandReplayTest, CommandsReplayInTimeOrderTheRenderDelayLater) {
    client.SetWorldBox(vantor::core::aabbox3df(vector3df(0, 0, 0), vector3df(65535, 65535, 65535)));
    Bytes stream{0x80, 100};
    const Bytes at600 = PutAt(600);
    stream.insert(stream.end(), at600.begin(), at600.end());
    stream.push_back(0xFF);
    Receive(Message(600, stream));
    Bytes earlier{0x80, 100};
    const Bytes at500 = PutAt(500);
    earlier.insert(earlier.end(), at500.begin(), at500.end());
    earlier.push_back(0xFF);
    Receive(Message(500, earlier));
    ASSERT_EQ(Waiting(), 2u);
    EXPECT_EQ(client.GetNPCCommands().front().commands.front().time, 500) << "inserted in time order";

    ReplayAt(699);
    EXPECT_EQ(Waiting(), 2u) << "500 + 200 not reached";
    ReplayAt(700);
    EXPECT_EQ(Waiting(), 1u);
    EXPECT_FLOAT_EQ(npc.GetPosition().X, 500.0f);
    ReplayAt(10000);
    EXPECT_EQ(Waiting(), 0u);
    EXPECT_FLOAT_EQ(npc.GetPosition().X, 600.0f) << "the later command last";
}

TEST_F(NpcCommandReplayTest, AnNpcInAnInactiveZoneWaitsWithACappedQueue) {
    CZone zone;
    npc.SetZone(&zone);
    for (size_t i = 0; i < NpcCommandQueue::kMaxWaitingPerNpc + 10; ++i) {
        Receive(Message(100 + static_cast<uint32_t>(i), {0x80, 100, 5, 0xFF}));
    }
    ReplayAt(100000);
    EXPECT_EQ(Waiting(), NpcCommandQueue::kMaxWaitingPerNpc) << "capped, nothing replayed";
    zone.AddActiveRef();
    ReplayAt(100000);
    EXPECT_EQ(Waiting(), 0u) << "all replayed once the zone is active";
    npc.SetZone(nullptr);
}

} // namespace
} // namespace tests
