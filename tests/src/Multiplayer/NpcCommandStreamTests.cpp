// The host's NPC commands on the wire: each kind's fields (directions as unit steps, negative turn times as
// 0xFFFE, integers as their low bits), message 117 grouping them by NPC for every other active player, and no
// queue outside a session.
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageWords.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "tests/src/Objects/TestComponent.h"

#include "tests/src/Multiplayer/LoopbackSession.h"

#include "GameThread/GameTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tests {
namespace {

using Bytes = std::vector<uint8_t>;
using vantor::core::vector3df;

GameMpManager::SNpcCommand Command(int32_t kind, const NPCCParams& parameters) {
    return {ObjectHandle(), GameMpManager::kNoNetworkId, kind, 0, parameters};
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

} // namespace
} // namespace tests
