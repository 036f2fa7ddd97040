// Message 24 as bytes: the writer's field order, its quantised origin and direction, the optional charge and
// target, and the weapon-types list it names weapons by.
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"

#include "HostedSession.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using vantor::core::vector3df;

class FireMessageTest : public ::testing::Test {
protected:
    // Types get their index in the order they are added: 7001 is 0 and 7002 is 1. The tests below
    // expect these numbers in the weapon byte.
    void SetUp() override {
        // A box of 65535 units a side from 0: one step a unit.
        session.SetWorldBox({{0, 0, 0}, {65535, 65535, 65535}});
        session.AddWeaponType(7001);
        session.AddWeaponType(7002);
        shooter.SetActive(true);
        session.GetPlayer(3).gameObject = &shooter;
    }
    tests::HostedSession session{false};
    CGameObject shooter{1};
};

TEST_F(FireMessageTest, TheFieldsTravelInOrderBigEndian) {
    Bytes message;
    // The second point is a target, not a direction: it lies 10 units below the origin, which
    // normalises to (0, 0, -1). Target id 255 means no target, so nothing follows the flags.
    session.MP_WriteFireMessage(message, {1, 258, 65535}, {1, 258, 65535 - 10}, 7002, &shooter, 1, false, 0, 0.0f, 1, 3,
                                255, 0x01020304);
    // The length counts the whole message, type and length bytes included: 1 + 2 + 4 + 1 + 6 + 6 +
    // 1 + 1 = 22. A direction component of -1 is sent as 0 and a component of 0 as 32767, the
    // bytes 127, 255.
    const Bytes expected = {
        24,    0,   22,                 // type, length
        1,     2,   3,   4,             // time
        3,                              // shooter: player 3
        0,     1,   1,   2,   255, 255, // origin steps
        127,   255, 127, 255, 0,   0,   // direction (0, 0, -1)
        1,                              // weapon index
        1 | 4,                          // second fire mode, launch option
    };
    EXPECT_EQ(message, expected);
}

TEST_F(FireMessageTest, ChargeAndTargetFollowTheBodyWhenTheirFlagsAreSet) {
    Bytes message;
    session.MP_WriteFireMessage(message, {10, 10, 10}, {10, 10, 10}, 7001, &shooter, 0, true, 1, 20.0f, 0,
                                GameMpManager::NET_NPC, 104, 5);
    // Two bytes of charge and two of target on top of the 22-byte body. The assertion also guards
    // the fixed offsets read below.
    ASSERT_EQ(message.size(), 26u);
    EXPECT_EQ(message[2], 26);
    EXPECT_EQ(Bytes(message.begin() + 14, message.begin() + 20), (Bytes{127, 255, 127, 255, 127, 255}))
        << "an aimed point on the origin sends the zero vector";
    EXPECT_EQ(message[20], 0);
    EXPECT_EQ(message[21], 2 | 8 | 16);
    EXPECT_EQ(Bytes(message.begin() + 22, message.end()), (Bytes{0xFF, 0xFF, 2, 104})) << "20.0 is the largest charge";

    // Reading the message back checks that the reader finds the optional fields at the places
    // where the writer put them.
    GameMpManager::SFireFields fields;
    ASSERT_TRUE(GameMpManager::ReadFireMessage(message.data(), message.size(), fields));
    EXPECT_EQ(fields.charge, 0xFFFF);
    EXPECT_EQ(fields.targetKind, GameMpManager::NET_NPC);
    EXPECT_EQ(fields.targetId, 104);
    EXPECT_EQ(fields.time, 5);
}

// An unknown shooter or weapon does not stop the message; its byte becomes 255.
TEST_F(FireMessageTest, UnknownShootersAndWeaponsTravelAs255AndTheTypesListKeepsEachOnce) {
    CGameObject stranger(1);
    Bytes message;
    session.MP_WriteFireMessage(message, {}, {1, 0, 0}, 4242, &stranger, 0, false, 0, 0.0f, 0, 3, 255, 0);
    EXPECT_EQ(message[7], 255);
    EXPECT_EQ(message[20], 255);
    // Adding 7001 again must not take a new slot: 7002 keeps index 1 and index 2 stays empty,
    // which reads as -1.
    session.AddWeaponType(7001);
    EXPECT_EQ(session.GetWeaponTypeIndex(7002), 1);
    EXPECT_EQ(session.GetWeaponTypeAt(1), 7002);
    EXPECT_EQ(session.GetWeaponTypeAt(2), -1);
    session.AddGrenadeType(9);
    session.AddGrenadeType(9);
    EXPECT_EQ(session.GetGrenadeTypes(), (std::vector<int32_t>{9}));
}

TEST_F(FireMessageTest, TheReaderRefusesMessagesWhoseLengthTheFlagsDoNotGive) {
    Bytes message;
    session.MP_WriteFireMessage(message, {}, {1, 0, 0}, 7001, &shooter, 0, true, 0, 1.0f, 0, 3, 255, 0);
    GameMpManager::SFireFields fields;
    EXPECT_TRUE(GameMpManager::ReadFireMessage(message.data(), message.size(), fields));
    // Clearing the charge bit leaves 24 bytes where the flags now call for 22, so the reader
    // refuses the message. A size of 21 is one byte short of the fixed body, and a null buffer of
    // size 0 is refused as well.
    message[21] &= static_cast<uint8_t>(~2);
    EXPECT_FALSE(GameMpManager::ReadFireMessage(message.data(), message.size(), fields));
    EXPECT_FALSE(GameMpManager::ReadFireMessage(message.data(), 21, fields));
    EXPECT_FALSE(GameMpManager::ReadFireMessage(nullptr, 0, fields));
}

// A client's shot goes to the host in the broadcast packet.
TEST(FireMessageSendTest, AClientWritesItsShotIntoTheBroadcastPacket) {
    tests::HostedSession client(false);
    client.SetWorldBox({{-10, -10, -10}, {10, 10, 10}});
    client.MP_SendFireMessage({}, {1, 0, 0}, 1, nullptr, 0, false, 0, 0.0f, 0, 3, 255, -1, 7);
    // Without charge or target the shot is the bare 22-byte body, and nothing else is in the
    // packet. The null shooter does not keep it from being written.
    EXPECT_EQ(client.GetBroadcastPacket().size(), 22u);
}

} // namespace
