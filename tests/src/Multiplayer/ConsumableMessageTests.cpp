// Consumables used during a match: a client's kind 7 waits for the host's relay before it shows on the client,
// the host relays a use to everybody and answers a request to its player alone, kinds outside the table are
// refused, and message 163 carries a player's flags.
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentConsumablesData.h"
#include "Progress/CConsumableInventory.h"
#include "tests/src/Multiplayer/ForwardingHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using tests::Bytes;

// A client whose own player is 1.
class ConsumerClient : public GameMpManager {
public:
    ConsumerClient() {
        m_transport = std::make_unique<Comms>(false);
        m_myPlayerId = 1;
    }
    void Receive(int32_t device, const Bytes& message) {
        QueueGameMessage(message.data(), message.size(), device);
        HandleincomingMessages();
    }
};

// Kind 7's effect lasts 12 s.
class ConsumableMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        CComponentConsumablesData definitions;
        definitions.values[3] = 12;
        inventory.SetDefinitions(&definitions);
    }
    static int32_t Kind7Timer(GameMpManager& session, int32_t player) {
        return session.GetPlayer(player).consumableTimers[7 - MpPlayer::kFirstTimedConsumable];
    }
    CConsumableInventory inventory;
};

TEST_F(ConsumableMessageTest, AClientsKindSevenShowsOnlyWhenTheHostsRelayComesBack) {
    ConsumerClient client;
    client.GetPlayer(1).active = true;
    client.MP_ClientSendConsumableUse(1, 7);
    EXPECT_EQ(client.GetBroadcastPacket(), (Bytes{162, 1, 7}));
    EXPECT_EQ(Kind7Timer(client, 1), 0) << "nothing before the host's word";
    client.Receive(0, {162, 1, 7});
    EXPECT_EQ(Kind7Timer(client, 1), 12000);
}

TEST_F(ConsumableMessageTest, TheHostRelaysAUseToEverybodyAndARequestToItsPlayerAlone) {
    tests::ForwardingHost host;
    for (const int32_t id : {0, 1, 3}) {
        host.GetPlayer(id).active = true;
    }
    host.Receive(1, {162, 1, 7});
    EXPECT_EQ(Kind7Timer(host, 1), 12000) << "applied on the host";
    for (const int32_t id : {0, 1, 3}) {
        EXPECT_EQ(host.Packet(id), (Bytes{162, 1, 7})) << "player " << id << ", the sender included";
    }
    host.Receive(1, {161, 1, 0});
    EXPECT_EQ(host.Packet(1), (Bytes{162, 1, 7, 161, 1, 0}));
    EXPECT_EQ(host.Packet(3), (Bytes{162, 1, 7}));

    // Kinds past the table travel nowhere and change nothing.
    host.ResetPlayerPackets();
    host.GetPlayer(1).consumableTimers[4] = 0;
    host.Receive(1, {162, 1, 99});
    host.Receive(1, {161, 1, 12});
    for (const int32_t id : {0, 1, 3}) {
        EXPECT_TRUE(host.Packet(id).empty()) << id;
    }
    // Kind 9 clears another player's effects, on every device, and goes to everybody; the own player's stay.
    host.GetPlayer(3).consumableTimers[4] = 500;
    host.Receive(2, {162, 3, 9});
    EXPECT_EQ(host.GetPlayer(3).consumableTimers[4], 0);
    EXPECT_EQ(host.Packet(1), (Bytes{162, 3, 9}));
    host.GetPlayer(0).consumableTimers[4] = 500;
    EXPECT_TRUE(host.HandleConsumableMessage(Bytes{162, 0, 9}.data(), 3));
    EXPECT_EQ(host.GetPlayer(0).consumableTimers[4], 500);
}

TEST_F(ConsumableMessageTest, PlayerFlagsTravelAsTheirByte) {
    ConsumerClient client;
    client.MP_ClientSendPlayerFlags(1, 0x05);
    EXPECT_EQ(client.GetBroadcastPacket(), (Bytes{163, 1, 0x05}));
    tests::ForwardingHost host;
    host.Receive(1, {163, 1, 0x05});
    EXPECT_EQ(host.GetPlayer(1).playerFlags, 0x05);
    host.Receive(1, {163, 3, 0x07});
    EXPECT_EQ(host.GetPlayer(3).playerFlags, 0) << "a client speaks for its own player only";
}

} // namespace
