// The local player's actions on the other devices: the bytes each writer puts into which packet, what a received
// message does to the avatar it names, the host's relay (never back to the sender), and the reactivation of a
// respawned remote player.
#include "LoopbackSession.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Player/CHealthComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using tests::LoopbackSession;
using Bytes = std::vector<uint8_t>;

class PlayerActionMessageTest : public ::testing::Test {
protected:
    static constexpr int32_t kPlayers = 4;

    void SetUp() override {
        // The host also holds a third player on device 2, in the match.
        host.AddPlayerDetails("third", 2, 2, nullptr);
        host.SetPlayerStatusActive(2);
        for (LoopbackSession* device : {&host, &client}) {
            for (int32_t id = 0; id < kPlayers; ++id) {
                MpPlayer& player = device->GetPlayer(id);
                player.active = id < 3;
                objects.push_back(std::make_unique<CGameObject>(1));
                CGameObject& object = *objects.back();
                object.AddComponent(new RemotePlayerComponent(&object));
                auto* health = new CHealthComponent(&object);
                object.AddComponent(health);
                health->SetMaxHealth(100.0f);
                health->SetHealth(40.0f);
                player.gameObject = &object;
            }
        }
    }
    void TearDown() override {
        for (LoopbackSession* device : {&host, &client}) {
            for (int32_t id = 0; id < kPlayers; ++id) {
                device->GetPlayer(id).gameObject = nullptr;
            }
        }
    }
    static RemotePlayerComponent& Remote(LoopbackSession& device, int32_t id) {
        return *static_cast<RemotePlayerComponent*>(
            device.GetPlayer(id).gameObject->GetComponent(COMPONENT_REMOTE_PLAYER));
    }
    // The client's frame goes to the host, which handles it; then the host's packets go out.
    void ClientToHost() {
        client.MP_SendCommandsMessage();
        client.ResetOutgoingPacket();
        host.UpdateTransport();
        host.HandleincomingMessages();
    }
    void HostToClient() {
        host.MP_SendCommandsMessage();
        host.MP_ServerSendForwardedMessages();
        host.ResetOutgoingPacket();
        host.ResetPlayerPackets();
        client.UpdateTransport();
        client.HandleincomingMessages();
    }

    std::shared_ptr<tests::LoopbackWire> toClient = std::make_shared<tests::LoopbackWire>();
    std::shared_ptr<tests::LoopbackWire> toHost = std::make_shared<tests::LoopbackWire>();
    LoopbackSession host{true, toClient, toHost};
    LoopbackSession client{false, toHost, toClient};
    std::vector<std::unique_ptr<CGameObject>> objects;
};

TEST_F(PlayerActionMessageTest, EachWriterPutsItsFieldsBigEndianIntoTheBroadcastPacket) {
    struct Case {
        const char* name;
        void (*write)(GameMpManager&);
        Bytes bytes;
    };
    const Case cases[] = {
        {"weapon switch", [](GameMpManager& s) { s.MP_SendWeaponSwitch(1, 0x01020304, -1); }, {34, 1, 1, 2, 3, 4}},
        {"power-up taken", [](GameMpManager& s) { s.MP_SendPowerUpTaken(1, 900001, 2); },
         {37, 1, 0x00, 0x0D, 0xBB, 0xA1, 2}},
        {"action", [](GameMpManager& s) { s.MP_SendPlayerAction(1, 17, -1); }, {49, 1, 17}},
        {"detonate", [](GameMpManager& s) { s.MP_SendDetonate(1, -1); }, {51, 1}},
        {"full health", [](GameMpManager& s) { s.MP_SendFullHealth(1); }, {52, 1}},
        {"screen fade", [](GameMpManager& s) { s.MP_SendScreenFade(1, 1500); }, {53, 1, 0, 0, 0x05, 0xDC}},
        {"stop fire names the own player", [](GameMpManager& s) { s.MP_SendStopFire(3, -1); }, {54, 1}},
        {"end fire", [](GameMpManager& s) { s.MP_SendEndFire(1, 23057, -1); }, {55, 1, 0, 0, 0x5A, 0x11}},
        {"repel", [](GameMpManager& s) { s.MP_SendRepel(); }, {101, 1}},
        {"posture", [](GameMpManager& s) { s.MP_SendWeaponPosture(1, 3, -1); }, {137, 0x13}},
        {"posture past four bits", [](GameMpManager& s) { s.MP_SendWeaponPosture(12, 2, -1); }, {}},
        {"hit effect truncates", [](GameMpManager& s) { s.MP_SendHitEffect(1, -2, 7.9f); },
         {148, 1, 0xFF, 0xFF, 0xFF, 0xFE, 7}},
        {"elevator enter", [](GameMpManager& s) { s.MP_SendElevator(1, true, 77); }, {149, 1, 0, 0, 0, 77}},
        {"elevator exit", [](GameMpManager& s) { s.MP_SendElevator(1, false, 77); }, {150, 1}},
        {"player down is the host's alone", [](GameMpManager& s) { s.MP_SendPlayerDown(2); }, {}},
        {"revived is the host's alone", [](GameMpManager& s) { s.MP_SendRevived(2, 1); }, {}},
        {"med-box revive names the own player as reviver", [](GameMpManager& s) { s.MP_SendMedBoxRevive(2); },
         {105, 2, 1}},
    };
    for (const Case& c : cases) {
        client.ResetOutgoingPacket();
        c.write(client);
        EXPECT_EQ(client.GetBroadcastPacket(), c.bytes) << c.name;
    }
}

TEST_F(PlayerActionMessageTest, AReceivedMessageActsOnTheAvatarItNamesAndBadOnesAreRefused) {
    // The client is player 1; player 3 is another device's.
    EXPECT_TRUE(client.HandlePlayerActionMessage(Bytes{137, 0x32}.data(), 2));
    EXPECT_EQ(Remote(client, 3).GetWeaponPosture(), 2) << "player 3 aims";
    EXPECT_FALSE(client.HandlePlayerActionMessage(Bytes{137, 0xF2}.data(), 2)) << "player 15 is no slot";
    EXPECT_EQ(Remote(client, 3).GetWeaponPosture(), 2);

    EXPECT_TRUE(client.HandlePlayerActionMessage(Bytes{34, 2, 0, 0, 0x5A, 0x0B}.data(), 6));
    EXPECT_EQ(Remote(client, 2).GetCurrentWeaponId(), 23051);
    EXPECT_FALSE(client.HandlePlayerActionMessage(Bytes{34, 2, 0}.data(), 3)) << "cut short";

    EXPECT_TRUE(client.HandlePlayerActionMessage(Bytes{149, 2, 0, 0, 0, 77}.data(), 6));
    EXPECT_TRUE(Remote(client, 2).IsOnElevator());
    EXPECT_EQ(Remote(client, 2).GetElevatorId(), 77);
    EXPECT_TRUE(client.HandlePlayerActionMessage(Bytes{150, 2}.data(), 2));
    EXPECT_FALSE(Remote(client, 2).IsOnElevator());
    // The host passes a client's 149 back to it as well: about its own player it changes nothing.
    EXPECT_TRUE(client.HandlePlayerActionMessage(Bytes{149, 1, 0, 0, 0, 77}.data(), 6));
    EXPECT_FALSE(Remote(client, 1).IsOnElevator());

    EXPECT_TRUE(client.HandlePlayerActionMessage(Bytes{52, 2}.data(), 2));
    EXPECT_EQ(client.GetPlayer(2).gameObject->GetHealth(), 100.0f);
    EXPECT_EQ(client.GetPlayer(3).gameObject->GetHealth(), 40.0f);
}

TEST_F(PlayerActionMessageTest, TheHostRelaysAClientsSwitchToTheOthersButNotBackAndKeepsFullHealthToItself) {
    client.MP_SendWeaponSwitch(1, 23051, -1);
    client.MP_SendWeaponPosture(1, 2, -1);
    client.MP_SendFullHealth(1);
    ClientToHost();
    EXPECT_EQ(Remote(host, 1).GetCurrentWeaponId(), 23051);
    EXPECT_EQ(Remote(host, 1).GetWeaponPosture(), 2);
    EXPECT_EQ(host.GetPlayer(1).gameObject->GetHealth(), 100.0f) << "applied on the host";
    EXPECT_EQ(host.GetPlayerPacket(2), (Bytes{34, 1, 0, 0, 0x5A, 0x0B, 137, 0x12})) << "the third player hears both";
    EXPECT_TRUE(host.GetPlayerPacket(1).empty()) << "nothing goes back to the sender";
    EXPECT_TRUE(host.GetBroadcastPacket().empty()) << "full health is never relayed";

    // A client's posture for a player of another device is refused by the host.
    client.ResetOutgoingPacket();
    client.AppendToPacket(Bytes{137, 0x22}.data(), 2);
    host.ResetPlayerPackets();
    ClientToHost();
    EXPECT_TRUE(host.GetPlayerPacket(2).empty());
    EXPECT_EQ(Remote(host, 2).GetWeaponPosture(), -1);

    // The host's own switch reaches the client through its packet.
    host.ResetPlayerPackets();
    host.MP_SendWeaponSwitch(0, 23057, -1);
    HostToClient();
    EXPECT_EQ(Remote(client, 0).GetCurrentWeaponId(), 23057);
}

// Game mode 7: the host's avatar of player 2 goes down and everybody sees it (103); the client's med-box throw
// asks the host (105), which raises the avatar, scores the reviver and tells everybody (104), where the reviver's
// revive is counted.
TEST_F(PlayerActionMessageTest, ADownAndAMedBoxReviveReachEveryDeviceAsBytes) {
    host.GetPlayer(2).downed = true;
    host.MP_SendPlayerDown(2);
    EXPECT_EQ(host.GetBroadcastPacket(), (Bytes{103, 2}));
    HostToClient();
    EXPECT_TRUE(client.GetPlayer(2).downed);
    EXPECT_TRUE(client.GetBroadcastPacket().empty()) << "a client's avatar going down announces nothing";

    client.MP_SendMedBoxRevive(2);
    ClientToHost();
    EXPECT_FALSE(host.GetPlayer(2).downed);
    EXPECT_EQ(host.GetPlayer(1).mode7Revives, 1) << "the host scores the reviver";
    const Bytes sent = host.GetBroadcastPacket();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 3), (Bytes{104, 2, 1})) << "the rise, then the score";
    // The avatars of this fixture read the records of the session made last, the client's: the host's revive
    // of its avatar reached them too. The client's own receipt must do it again.
    client.GetPlayer(2).downed = true;
    HostToClient();
    EXPECT_FALSE(client.GetPlayer(2).downed);
    EXPECT_EQ(client.GetPlayer(1).mode7Revives, 1) << "the client counts the revive once";

    // Cut short, or naming no player slot: refused and nothing changes.
    struct Refused {
        const char* name;
        Bytes bytes;
    };
    Remote(client, 3).KnockDown();
    for (const Refused& r : {Refused{"revived cut short", {104, 3}}, Refused{"reviver 12", {104, 3, 12}},
                             Refused{"player 12 down", {103, 12}}}) {
        EXPECT_FALSE(client.HandleDownAndReviveMessage(r.bytes.data(), r.bytes.size())) << r.name;
    }
    EXPECT_TRUE(client.GetPlayer(3).downed);
    EXPECT_EQ(client.GetPlayer(1).mode7Revives, 1);
}

TEST_F(PlayerActionMessageTest, ARespawnedRemotePlayerShowsAgainWithSixPositionsNotFive) {
    client.SetMatchClockBase(client.GetSessionTime() - 10000);
    for (const int samples : {5, 6}) {
        MpPlayer& player = client.GetPlayer(2);
        player.gameObject->SetActive(false);
        player.renderDelayMs = 100;
        player.receivedPositions.Clear();
        for (int i = 0; i < samples; ++i) {
            player.receivedPositions.AddReceived({0.0f, 0.0f, 0.0f, 9950 + i * 10});
        }
        client.ReactivateRemotePlayers();
        EXPECT_EQ(player.gameObject->IsActive(), samples == 6) << samples << " positions";
    }
}

} // namespace
