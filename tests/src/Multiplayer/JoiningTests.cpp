// A player entering a running match: the description a device joins with, the host's record of it, the
// snapshot of every player (56) and the announcement of the new player to the others (19).
#include "Data/CDataStream.h"
#include "Level/CZone.h"
#include "Multiplayer/CCapturePointComponent.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageSizeTable.h"
#include "Multiplayer/GamePlayerDescription.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentMPUnlockTableKillSignatures.h"
#include "Physics/CVehicleComponent.h"
#include "tests/src/Objects/TestComponent.h"
#include "tests/src/Multiplayer/HostedSession.h"
#include "tests/src/Multiplayer/LoopbackSession.h"
#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A session device with its own player id and a clock the test sets.
class Device : public tests::HostedSession {
public:
    // The base constructor has already made a transport and taken player id 0; both are replaced
    // here, so a test can choose the id and whether the match is local. An id of -1 stands for a
    // device that has not been given a player yet.
    Device(bool hosting, int32_t ownPlayer, bool local = true) : HostedSession(hosting) {
        m_myPlayerId = ownPlayer;
        m_transport = std::make_unique<Comms>(hosting, local);
    }
    // The session reads its time from the field below, so it stands at 5000 until a test writes to
    // it and results do not depend on the real clock.
    int32_t CurrentTimeMs() const override { return now; }
    // Records the device in place of the base class's sending, so a test can check which devices
    // were told to load, in what order and how often.
    void MP_ServerSendStartLoading(int32_t device) override { startLoading.push_back(device); }
    // Enters a player directly, without the lobby. The description goes in as a bare pointer with
    // no length, so it must hold the full 16 bytes. With active false the player has a record but
    // has not been made active, like a joiner still loading.
    void Enter(const char* name, int32_t device, int32_t playerId, const Bytes& description, bool active) {
        AddPlayerDetails(name, device, playerId, description.data());
        if (active) {
            SetPlayerStatusActive(playerId);
        }
    }
    int32_t now = 5000;
    std::vector<int32_t> startLoading;
};

// The 16 description bytes: team, colour, the loadout's ten wire bytes, signature, option.
Bytes Description(uint8_t team, uint8_t red, uint8_t green, uint8_t blue, uint8_t signature, uint8_t option) {
    // The ten loadout bytes are in wire order, which differs from the order of a loadout record:
    // the record {3, 4, 10, 11, 12, 13, 7, 8, 2, 5} travels as 7, 8, 3, 10, 11, 4, 12, 13, 2, 1.
    return {team, red, green, blue, 7, 8, 3, 10, 11, 4, 12, 13, 2, 1, signature, option};
}

void Append(Bytes& bytes, const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// A vehicle of the match whose full state is seventeen bytes of its number.
class StateVehicle : public CVehicleComponent {
public:
    StateVehicle(CGameObject* owner, uint8_t number) : CVehicleComponent(owner), m_number(number) {}
    int32_t GetTypeId() const override { return 0; }
    bool WriteFullStateMessage(const GameMpManager& /*session*/, CDataStream& out) const override {
        // With the type byte in front, these seventeen bytes make the 18-byte vehicle message (90)
        // that the request test counts on.
        for (int i = 0; i < 17; ++i) {
            out.WriteUByte(m_number);
        }
        return true;
    }

private:
    uint8_t m_number;
};

// The types of the messages of a packet, in order; 0 where a size does not fit.
std::vector<int> MessageTypes(const Bytes& packet) {
    std::vector<int> types;
    for (size_t at = 0; at < packet.size();) {
        // The size is looked up from the start of the message and the bytes left, so a packet can
        // be split without separators.
        const int32_t size = GetMessageSize(packet.data() + at, packet.size() - at);
        // The sign is tested before the cast, since a negative size would turn into a huge
        // unsigned one. A size of zero has to stop the loop too, or the position would not move
        // on. The 0 pushed here makes a comparison with the expected types fail at the spot where
        // the split went wrong.
        if (size <= 0 || static_cast<size_t>(size) > packet.size() - at) {
            types.push_back(0);
            break;
        }
        types.push_back(packet[at]);
        at += static_cast<size_t>(size);
    }
    return types;
}

Bytes Name(const std::string& name) {
    // A name travels in a fixed field of 20 bytes, padded with zeros. The copy takes the name's
    // own length, so callers must pass at most 20 characters, or 19 to keep a closing zero.
    Bytes field(20, 0);
    std::memcpy(field.data(), name.data(), name.size());
    return field;
}

// Builds the expected message by hand and compares it whole, so a moved field or a changed width
// shows up. Then it feeds the same bytes to a client and checks what arrives there, which ties
// writer and reader to one layout.
TEST(JoiningTest, TheSnapshotCarriesEveryRecordByteForByteAndTheJoinerTakesIt) {
    const Bytes hostDescription = Description(1, 0, 0, 255, 3, 1);
    const Bytes joinerDescription = Description(2, 255, 0, 0, 0, 0);
    Device host(true, 0);
    host.SetGameMode(1);
    // Positions are sent as 16-bit fractions of this box. With a box symmetric about the origin,
    // the point (0, 0, 0) lies halfway on each axis and becomes 0x7FFF.
    host.SetWorldBox(vantor::core::aabbox3df(vantor::core::vector3df(-100.0f, -100.0f, -100.0f),
                                             vantor::core::vector3df(100.0f, 100.0f, 100.0f)));
    host.Enter("host", 0, 0, hostDescription, true);
    host.Enter("joiner", 4, 1, joinerDescription, true);
    host.AwardRoundWon(2);
    host.AwardRoundWon(2);
    // The values differ from one another, so two swapped fields would show in the comparison.
    MpPlayer& hostPlayer = host.GetPlayer(0);
    hostPlayer.kills = 5;
    hostPlayer.deaths = 2;
    hostPlayer.score = 300;
    hostPlayer.killStreak = 3;
    hostPlayer.downed = true;
    host.GetPlayer(1).renderDelayMs = 150;

    Bytes expected = {56};
    // Two flags with three coordinates make six values of two bytes, high byte first.
    for (int i = 0; i < 6; ++i) {
        Append(expected, {0x7F, 0xFF}); // both flags at the world point (0, 0, 0), mid-box
    }
    Append(expected, {0xFF, 0xFF, 0xFF, 0xFF}); // no flag objects
    Append(expected, {0, 0, 0, 2});             // team scores 0 and 2
    Append(expected, {0, 0, 0, 150});           // the joiner's render delay
    // A player block opens with two bytes that are 1 for this entered and active player, then the
    // device and the player id. The joiner's block below starts 1, 1, 4, 1 for device 4 and player
    // 1.
    Append(expected, {1, 1, 0, 0});
    Append(expected, hostDescription);
    Append(expected, Name("host"));
    // The 23 state bytes hold big-endian numbers: 5 kills, 2 deaths, a score of 300 as 0x01 0x2C
    // (256 + 44) and a streak of 3. The lone 1 further on is the downed flag.
    Append(expected, {0, 5, 0, 2, 0, 0, 0, 0, 0x01, 0x2C, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0});
    Append(expected, {1, 1, 4, 1});
    Append(expected, joinerDescription);
    Append(expected, Name("joiner"));
    Append(expected, Bytes(23, 0));
    // Unused slots are still written, with 0xFF for device and player id and zeros for the rest,
    // so the message has the same length however many players there are.
    for (int slot = 2; slot < 12; ++slot) {
        Append(expected, {0, 0, 0xFF, 0xFF});
        Append(expected, Bytes(16 + 20 + 23, 0));
    }
    Bytes snapshot;
    host.WriteSnapshotMessage(1, snapshot);
    // The head takes 1 + 12 + 4 + 4 + 4 = 25 bytes and a player block 4 + 16 + 20 + 23 = 63, so
    // twelve blocks give 25 + 756 = 781.
    ASSERT_EQ(snapshot.size(), 781u);
    EXPECT_EQ(snapshot, expected);

    Device joiner(false, 1);
    joiner.SetGameMode(1);
    // Empties the broadcast packet first, so that what it holds afterwards was written by the
    // snapshot handler.
    joiner.ResetOutgoingPacket();
    ASSERT_TRUE(joiner.HandleSnapshotMessage(snapshot.data(), snapshot.size()));
    EXPECT_EQ(joiner.GetBroadcastPacket(), Bytes{GameMpManager::kMessageSnapshotDone}) << "snapshot done, once";
    EXPECT_TRUE(joiner.IsPlayerActive(0));
    EXPECT_TRUE(joiner.IsPlayerActive(1));
    EXPECT_EQ(joiner.GetDeviceIndexForPlayer(1), 4);
    EXPECT_STREQ(joiner.GetPlayerDetailsForPlayerId(0).name, "host");
    EXPECT_EQ(joiner.GetSignatureFromPlayerDetails(0), 3);
    EXPECT_EQ(joiner.GetTeamScore(2), 2);
    EXPECT_EQ(joiner.GetLocalTeam(), 2);
    // The joiner's own id is 1, so its local team and colour come from the second block: red 255,
    // green 0, blue 0, with a full alpha byte put in front.
    EXPECT_EQ(joiner.GetLocalColor(), 0xFFFF0000u);
    EXPECT_EQ(joiner.GetNpcRenderDelay(), 150);
    EXPECT_EQ(joiner.GetPlayer(1).renderDelayMs, 150);
    const MpPlayer& seen = joiner.GetPlayer(0);
    EXPECT_EQ(seen.team, 1);
    EXPECT_EQ(seen.kills, 5);
    EXPECT_EQ(seen.deaths, 2);
    EXPECT_EQ(seen.score, 300);
    // The host sent its current streak; the client shows that 3 as the player's best streak.
    EXPECT_EQ(seen.bestKillStreak, 3);
    EXPECT_TRUE(seen.downed);
    EXPECT_TRUE(seen.flashing) << "a downed player's hurt flash";

    // A block naming a player outside 0..11 is skipped; a message cut short is refused.
    Bytes bad = snapshot;
    // Offset 25 is the start of the first player block and 3 is its player id byte, so the host's
    // block now names player 12. The message as a whole is still accepted and the second block
    // still enters player 1.
    bad[25 + 3] = 12;
    Device other(false, 1);
    ASSERT_TRUE(other.HandleSnapshotMessage(bad.data(), bad.size()));
    EXPECT_FALSE(other.HasPlayer(0));
    EXPECT_FALSE(other.HasPlayer(12));
    EXPECT_TRUE(other.HasPlayer(1));
    EXPECT_FALSE(other.HandleSnapshotMessage(snapshot.data(), 780));
}

// The host answers a snapshot request in the joiner's packet with 125, 56 and the other players' zones (107),
// the vehicles (90), the capture points (123), then the networked objects' states (131), and its clock (135) to
// everybody; the others hear of the new player (19).
TEST(JoiningTest, ASnapshotRequestIsAnsweredInOrderAndTheOthersHearOfTheJoiner) {
    Device host(true, 0);
    host.SetGameMode(1);
    host.Enter("host", 0, 0, Description(1, 0, 0, 255, 0, 0), true);
    host.Enter("other", 3, 1, Description(1, 0, 0, 255, 0, 0), true);
    // The joiner asks for no team and a grey colour. The announcement checked below carries team 2
    // and red instead, while its loadout bytes stay as sent.
    host.Enter("joiner", 5, 2, Description(0, 9, 9, 9, 0, 0), false);
    // With two players on team 1 and none on team 2, the joiner has to be put on team 2.
    host.GetPlayer(0).team = 1;
    host.GetPlayer(1).team = 1;
    // This number comes back as the last four bytes of the announcement to the other player.
    host.GetPlayer(2).lastSpawnPointId = 77;
    // The other player stands in zone 31; the match has two jeeps, a capture point and a prop.
    CZone zone;
    zone.SetId(31);
    CGameObject otherAvatar(11);
    otherAvatar.SetZone(&zone);
    host.GetPlayer(1).gameObject = &otherAvatar;
    CGameObject jeeps[2] = {CGameObject(12), CGameObject(13)};
    for (uint8_t i = 0; i < 2; ++i) {
        // The two jeeps fill their states with 0xA0 and 0xA1, so the bytes in the packet tell
        // which jeep was written first.
        jeeps[i].AddComponent(new StateVehicle(&jeeps[i], static_cast<uint8_t>(0xA0 + i)));
        host.AddVehicle(&jeeps[i]);
    }
    CGameObject point(14);
    point.AddComponent(new CCapturePointComponent(&point));
    host.AddCapturePoint(&point);
    CGameObject prop(15);
    prop.AddComponent(new TestComponent(&prop, COMPONENT_TARGETABLE));
    host.RegisterNetObject(&prop);
    // Entering players and registering objects may already have queued messages; both kinds of
    // packet are emptied so that they hold nothing but the answer to the request.
    host.ResetPlayerPackets();
    host.ResetOutgoingPacket();
    const uint8_t request[] = {GameMpManager::kMessageSnapshotRequest};
    // The request is identified by its sending device, 5, which the host has to map to player 2
    // before it can pick the packet to fill.
    ASSERT_TRUE(host.HandleSnapshotRequestMessage(request, sizeof(request), 5));

    // The capture hold, the players and their zones, the vehicles, the capture points, the grenades lying (none),
    // the networked objects.
    const Bytes packet = host.GetPlayerPacket(2);
    EXPECT_EQ(MessageTypes(packet), (std::vector<int>{125, 56, 107, 90, 90, 123, 57, 131}));
    // The parts are the capture hold 6, the snapshot 781, the zones 8, two vehicles of 18, the
    // capture point 8, the grenades 4 and the networked objects 4, together 847. The offsets below
    // follow from this: zones at 787, jeeps at 795 and 813, capture point at 831.
    ASSERT_EQ(packet.size(), 6u + 781u + 8u + 2u * 18u + 8u + 4u + 4u);
    EXPECT_EQ(Bytes(packet.begin() + 787, packet.begin() + 795), (Bytes{107, 1, 1, 0, 0, 0, 31, 0}));
    Bytes firstJeep = {90};
    Append(firstJeep, Bytes(17, 0xA0));
    EXPECT_EQ(Bytes(packet.begin() + 795, packet.begin() + 813), firstJeep);
    EXPECT_EQ(Bytes(packet.begin() + 831, packet.begin() + 833), (Bytes{123, 0})) << "capture point 0 of the list";
    EXPECT_EQ(Bytes(packet.end() - 4, packet.end()), (Bytes{131, 0, 4, 0})) << "the prop in its first state";
    EXPECT_EQ(MessageTypes(host.GetBroadcastPacket()), std::vector<int>{135}) << "every client takes the clock";
    EXPECT_EQ(host.GetTeamFromPlayerDetails(2), 2) << "the smaller team";
    EXPECT_EQ(host.GetPlayer(2).renderDelayMs, GameMpManager::kMaxRenderDelayMs) << "no round trip measured";

    // After the type come the joiner's player id 2, a 1 and its device 5. With 16 description
    // bytes, 20 name bytes and the four-byte spawn point the message is 44 bytes long.
    Bytes announced = {19, 2, 1, 5};
    Append(announced, {2, 255, 0, 0, 7, 8, 3, 10, 11, 4, 12, 13, 2, 1, 0, 0});
    Append(announced, Name("joiner"));
    Append(announced, {0, 0, 0, 77});
    EXPECT_EQ(host.GetPlayerPacket(1), announced) << "the other active player hears of it";
    EXPECT_TRUE(host.GetPlayerPacket(0).empty()) << "the host's own player does not";

    // A client takes the announcement; its own id, an id outside 0..11 and a player it has are not entered.
    Device client(false, 1);
    client.SetGameMode(1);
    ASSERT_TRUE(client.HandleAddNewPlayerMessage(announced.data(), announced.size()));
    EXPECT_TRUE(client.IsPlayerActive(2));
    EXPECT_EQ(client.GetPlayer(2).team, 2);
    EXPECT_EQ(client.GetDeviceIndexForPlayer(2), 5);
    // Sending the same message again is refused because player 2 is already entered, so a repeat
    // cannot overwrite the record.
    EXPECT_FALSE(client.HandleAddNewPlayerMessage(announced.data(), announced.size()));
    Bytes own = announced;
    // The byte after the type is the player id. The client's own id gives true, yet nothing is
    // entered, whereas id 12 further down gives false.
    own[1] = 1;
    EXPECT_TRUE(client.HandleAddNewPlayerMessage(own.data(), own.size()));
    EXPECT_FALSE(client.HasPlayer(1));
    Bytes outside = announced;
    outside[1] = 12;
    EXPECT_FALSE(client.HandleAddNewPlayerMessage(outside.data(), outside.size()));
    EXPECT_FALSE(client.HandleAddNewPlayerMessage(announced.data(), announced.size() - 1));
}

TEST(JoiningTest, AJoiningDeviceBecomesAPlayerOnlyWithAWholeDescription) {
    Device host(true, 0);
    host.Enter("host", 0, 0, Description(1, 0, 0, 255, 0, 0), true);
    const Bytes whole = Description(0, 10, 20, 30, 4, 1);
    host.GetLobbyList().Init(&host, 12);
    // Both entries point at the same 16 bytes; the length given for device 6 is one short, so the
    // length alone decides that it is refused.
    host.GetLobbyList().AddPlayerToLobbyListHandler("short", whole.data(), 15, 6);
    host.GetLobbyList().AddPlayerToLobbyListHandler("whole", whole.data(), 16, 7);
    {
        // The inner block limits this capture to the refusal, apart from the second capture at the
        // end of the test.
        vantor::testing::ScopedCapturingLogSink log;
        host.AddJoiningPlayerDetails(6);
        EXPECT_TRUE(log->contains("AddJoiningPlayerDetails: device 6 sent a description of 15 bytes, refused\n"));
    }
    EXPECT_EQ(host.GetPlayerIndexForDevice(6), -1);
    host.AddJoiningPlayerDetails(7);
    // The repeated call must find that device 7 already has a player: no player 2 appears and the
    // device is told to load a single time.
    host.AddJoiningPlayerDetails(7);
    EXPECT_EQ(host.GetDeviceIndexForPlayer(1), 7) << "the first unused id, once";
    EXPECT_FALSE(host.HasPlayer(2));
    EXPECT_EQ(host.GetClassFromPlayerDetails(1), (GameMpManager::SClassColour{10, 20, 30}));
    EXPECT_EQ(host.GetSignatureFromPlayerDetails(1), 4);
    EXPECT_EQ(host.startLoading, (std::vector<int32_t>{7}));

    vantor::testing::ScopedCapturingLogSink log;
    // An unknown id yields a placeholder record marked by its used value, plus a log line, so a
    // caller has to look at that field to tell it from a real player.
    EXPECT_EQ(host.GetPlayerDetailsForPlayerId(9).used, GameMpManager::kUnknownPlayerInUse);
    EXPECT_TRUE(log->contains("MpManager: GetPlayerDetailsForPlayerId no playerDetails for playerId 9!\n"));
    // Called for its effect: it makes player 9 a participant without giving it a details record,
    // which is the case the next line needs.
    host.GetPlayer(9);
    EXPECT_EQ(host.GetSignatureFromPlayerDetails(9), 0) << "a participant without a record has no signature";
    EXPECT_TRUE(log->contains("GameMpManager::GetSignatureFromPlayerDetails player 9 not found\n"));
}

TEST(JoiningTest, TheOwnDescriptionCarriesTheProfilesColourLoadoutAndSignature) {
    Device device(false, 0);
    // The colour is packed with alpha on top; the alpha is dropped and 0x10, 0x20, 0x30 go out as
    // red, green and blue.
    device.SetProfileColor(0xFF102030u);
    // Given in record order and sent in wire order: the seventh and eighth values, 7 and 8, go
    // first, and the last value, 5, goes out as 1.
    device.SetProfileLoadout({3, 4, 10, 11, 12, 13, 7, 8, 2, 5});
    // A selected kill signature names a row of the signatures table.
    CComponentMPUnlockTableKillSignatures signatures;
    // Eight rows make the selected row 6 a valid index. The table is loaded before the selection
    // is made.
    signatures.signatures.resize(8);
    device.LoadKillSignaturesTable(&signatures);
    device.SetSelectedKillSignature(6);
    device.SetProfileOption(1);
    // Builds the bytes from the profile values set above, so it has to come after them.
    device.CreatePlayerDetails();
    EXPECT_EQ(device.GetPlayerDetails(), Bytes({0, 0x10, 0x20, 0x30, 7, 8, 3, 10, 11, 4, 12, 13, 2, 1, 6, 1}));
}

TEST(JoiningTest, OnlineNumbersComeFromTheLobbyUserOfTheSameName) {
    Device host(true, 0, false);
    host.Enter("Alice", 0, 0, Description(1, 0, 0, 255, 0, 0), true);
    host.Enter("bob", 2, 1, Description(1, 0, 0, 255, 0, 0), true);
    // The two numbers are divided by a bar. The name is compared without regard to case, as Alice,
    // ALICE and alice meet here. For bob the second part is no number, and the first is then not
    // taken either, so his value stays 0 and not 3.
    host.SetOnlineLobbyUsers({{"ALICE", "12|-7"}, {"bob", "3|x"}});
    host.ApplyOnlinePlayerInfo("alice");
    host.ApplyOnlinePlayerInfo("bob");
    EXPECT_EQ(host.GetPlayerDetailsForPlayerId(0).onlineNumber1, 12);
    EXPECT_EQ(host.GetPlayerDetailsForPlayerId(0).onlineNumber2, -7);
    EXPECT_EQ(host.GetPlayerDetailsForPlayerId(1).onlineNumber1, 0) << "not two numbers";

    Device local(true, 0);
    local.Enter("Alice", 0, 0, Description(1, 0, 0, 255, 0, 0), true);
    local.SetOnlineLobbyUsers({{"Alice", "12|-7"}});
    local.ApplyOnlinePlayerInfo("Alice");
    EXPECT_EQ(local.GetPlayerDetailsForPlayerId(0).onlineNumber1, 0) << "a local match has no online lobby";
}

// The render delay follows the joiner's measured round trip; the avatar comes into the world with the loadout
// and colour of its record.
TEST(JoiningTest, ActivationSetsTheRenderDelayAndSpawnsTheAvatar) {
    auto toClient = std::make_shared<tests::LoopbackWire>();
    auto toHost = std::make_shared<tests::LoopbackWire>();
    tests::LoopbackSession host(true, toClient, toHost);
    host.SetGameMode(1);
    host.GetPlayer(0).team = 1;
    // Seeds the round trip for player 1, so the delay does not fall back to the maximum used when
    // nothing has been measured.
    host.GetComms()->InitRtt(1, 100);
    CGameObject avatar(1);
    avatar.AddComponent(new RemotePlayerComponent(&avatar));
    avatar.AddComponent(new CMPLoadoutComponent(&avatar));
    // Switched off first, so that the active state checked below is known to come from the
    // activation.
    avatar.SetActive(false);
    host.GetPlayer(1).gameObject = &avatar;
    // Stored before the activation, because the avatar takes its loadout from the player's record
    // when it spawns.
    host.SetLoadoutInPlayerDetails(1, {3, 4, 0, 0, 0, 0, 7, 8, 0, 1});
    host.SetRenderDelayForPlayer(1);
    // A fixed 90 ms plus half of 200 gives 190 ms.
    EXPECT_EQ(host.GetPlayer(1).renderDelayMs, 90 + (100 + 100) / 2);
    EXPECT_TRUE(avatar.IsActive());
    const auto* remote = static_cast<RemotePlayerComponent*>(avatar.GetComponent(COMPONENT_REMOTE_PLAYER));
    EXPECT_EQ(remote->GetSpawnCount(), 1);
    EXPECT_EQ(remote->GetSkinColour(), (std::array<uint8_t, 4>{255, 0, 0, 255})) << "team 2's colour";
    const auto* loadout = static_cast<CMPLoadoutComponent*>(avatar.GetComponent(CMPLoadoutComponent::kTypeId));
    EXPECT_EQ(loadout->GetLoadoutRecord(), (CMPLoadoutComponent::Record{3, 4, 0, 0, 0, 0, 7, 8, 0, 1}));

    // A changed loadout received for that player is worn at once.
    std::vector<uint8_t> message;
    // The message is made from a loadout in record order, and the avatar ends up with the same
    // record, so writer and reader must reorder the bytes in matching ways.
    GameMpManager::MP_WriteLoadoutMessage(1, {5, 6, 0, 0, 0, 0, 1, 2, 0, 0}, message);
    ASSERT_TRUE(host.HandleLoadoutMessage(message.data(), message.size(), 1));
    EXPECT_EQ(loadout->GetLoadoutRecord(), (CMPLoadoutComponent::Record{5, 6, 0, 0, 0, 0, 1, 2, 0, 0}));
}

// A device made a player is told to load the match with the host's settings; a client takes them, and refuses a
// message whose player, game mode or most players lie outside their ranges.
TEST(JoiningTest, TheStartOfLoadingCarriesTheMatchSettings) {
    Device host(true, 0);
    host.Enter("joiner", 6, 3, Description(0, 0, 0, 0, 0, 0), false);
    host.SetCurrentMap(4);
    host.SetTimeLimitMinutes(10);
    host.SetScoreLimit(300);
    host.SetGameMode(2);
    host.SetMaxPlayers(8);
    host.SetFriendlyFire(true);
    host.SetTeamBalance(true);
    Bytes message;
    ASSERT_TRUE(host.WriteStartLoadingMessage(6, message));
    // After the type 16 come player 3 and map 4, then the time limit 10 and the score limit 300 in
    // four bytes each, high byte first. Game mode 2 lies at offset 11 and the most players, 8, at
    // offset 12; the table of refused values below relies on these offsets.
    EXPECT_EQ(message, Bytes({16, 3, 4, 0, 0, 0, 10, 0, 0, 0x01, 0x2C, 2, 8, 0, 0, 1, 1, 0}));

    // The client starts without a player id and takes 3 from the message.
    Device client(false, -1);
    ASSERT_TRUE(client.HandleStartLoadingMessage(message.data(), message.size(), 0));
    EXPECT_EQ(client.GetMyPlayerId(), 3);
    EXPECT_EQ(client.GetCurrentMap(), 4);
    EXPECT_EQ(client.GetTimeLimitMinutes(), 10);
    EXPECT_EQ(client.GetScoreLimit(), 300);
    EXPECT_EQ(client.GetGameMode(), 2);
    EXPECT_EQ(client.GetMaxPlayers(), 8);
    EXPECT_TRUE(client.IsFriendlyFire());
    EXPECT_TRUE(client.IsTeamBalanceOn());
    EXPECT_FALSE(client.IsWeaponsStay());
    EXPECT_TRUE(client.IsStartLoadingReceived());

    const struct {
        size_t at;
        uint8_t value;
    } refused[] = {{1, 12}, {11, 9}, {12, 0}, {12, 13}};
    for (const auto& bad : refused) {
        SCOPED_TRACE(bad.at);
        // A fresh device for each case, so that the id of -1 and the unset loading flag checked
        // below show that a refused message leaves these untouched.
        Device other(false, -1);
        Bytes changed = message;
        changed[bad.at] = bad.value;
        EXPECT_FALSE(other.HandleStartLoadingMessage(changed.data(), changed.size(), 0));
        EXPECT_EQ(other.GetMyPlayerId(), -1);
        EXPECT_FALSE(other.IsStartLoadingReceived());
    }
    EXPECT_FALSE(client.HandleStartLoadingMessage(message.data(), message.size() - 1, 0));
}

TEST(JoiningTest, APerkEventShowsOnItsPlayer) {
    Device client(false, 1);
    // Makes player 3 a participant first, so that the event has a player to show on.
    client.GetPlayer(3);
    // The message is three bytes: type, player and perk. Player 12 is refused below, as is the
    // same message cut to two bytes, which would lack the perk.
    const uint8_t perk[] = {GameMpManager::kMessagePerkEvent, 3, 13};
    ASSERT_TRUE(client.HandlePerkEventMessage(perk, sizeof(perk)));
    EXPECT_TRUE(client.GetPlayer(3).HasTimedEffect());
    ASSERT_EQ(client.GetPlayer(3).visiblePerks.size(), 1u);
    EXPECT_EQ(client.GetPlayer(3).visiblePerks[0].type, 13);
    const uint8_t outside[] = {GameMpManager::kMessagePerkEvent, 12, 13};
    EXPECT_FALSE(client.HandlePerkEventMessage(outside, sizeof(outside)));
    EXPECT_FALSE(client.HandlePerkEventMessage(perk, 2));
}

} // namespace
