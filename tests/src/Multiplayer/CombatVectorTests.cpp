// Shots, damage reports, perk events, deaths, downs and scores as fixed bytes worked out by hand (type byte, then
// the fields big-endian; a variable message's 16-bit length counts the whole message): the writers produce them and
// the receiver applies or reads them; one changed byte is seen.
#include "tests/src/Multiplayer/WireVectorDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace combatvectors {
namespace {

using tests::IntoBroadcast;
using tests::IntoPlayerPacket;
using tests::SWireVector;
using tests::WireVectorDevice;

// Players' healths in tenths.
std::string Healths(WireVectorDevice& device) {
    std::string text;
    for (int32_t id = 0; id < WireVectorDevice::kPlayers; ++id) {
        text += std::to_string(static_cast<int>(device.GetPlayer(id).gameObject->GetHealth() * 10.0f)) + " ";
    }
    return text;
}

// Per player: d dead, v downed, then the kills.
std::string Fates(WireVectorDevice& device) {
    std::string text;
    for (int32_t id = 0; id < WireVectorDevice::kPlayers; ++id) {
        const MpPlayer& player = device.GetPlayer(id);
        text += std::string(player.dead ? "d" : "") + (player.downed ? "v" : "") + std::to_string(player.kills) + " ";
    }
    return text;
}

std::string MatchPoints(WireVectorDevice& device) {
    std::string text;
    for (int32_t id = 0; id < WireVectorDevice::kPlayers; ++id) {
        text += std::to_string(device.GetPlayer(id).GetMatchPoints()) + " ";
    }
    return text;
}

// Per player: the types of the perk effects shown above it, "-" for none.
std::string ShownPerks(WireVectorDevice& device) {
    std::string text;
    for (int32_t id = 0; id < WireVectorDevice::kPlayers; ++id) {
        std::string types;
        for (const MpPlayer::PerkVisible& perk : device.GetPlayer(id).visiblePerks) {
            types += std::to_string(perk.type);
        }
        text += (types.empty() ? "-" : types) + " ";
    }
    return text;
}

void WriteDamage(WireVectorDevice& device) {
    TDamageInfo damage;
    damage.amount = 20.0f;
    damage.kind = 2;
    damage.shotDirection = {1.0f, 0.0f, 0.0f};
    damage.source = device.GetPlayer(0).gameObject;
    device.MP_SendDamageMessage(device.GetPlayer(1).gameObject, damage, {1.0f, 0.0f, 0.0f});
}

void WriteDeath(WireVectorDevice& device) {
    GameMpManager::SDeathReport report;
    report.weaponId = 23072;
    report.headShot = true;
    report.bodyPart = 3;
    report.directionSector = 12;
    device.AddDeadMessage(device.GetPlayer(2).gameObject, device.GetPlayer(0).gameObject, report);
}

TEST(CombatVectorTest, TheHostsReportsAsBytesBothWays) {
    const SWireVector vectors[] = {
        // 21 player damage, to the victim's device: 15, attacker 0, victim 1, flags 00 (a whole amount, no head
        // shot, source kind 0), amount 20 (14), kind 2 in the high four bits and direction sector 0 (20), hit
        // location 00 (quadrant 0, lowest band). The client's player 1 goes from 40.0 to 20.0; 0A is 10.0.
        {"player damage",
         true,
         {0x15, 0x00, 0x01, 0x00, 0x14, 0x20, 0x00},
         IntoPlayerPacket(1, WriteDamage),
         Healths,
         "400 200 400 400 ",
         4,
         0x0A,
         "400 300 400 400 "},
        // 22 damage seen, to the other players' devices: 16, attacker 0, victim 1, body part 0 (none is sent as 0).
        // The client of player 2 shows the hit on player 1 with one point of damage; victim 03 names player 3.
        {"damage seen",
         true,
         {0x16, 0x00, 0x01, 0x00},
         IntoPlayerPacket(2, WriteDamage),
         Healths,
         "400 390 400 400 ",
         2,
         0x03,
         "400 400 400 390 "},
        // 139 perk event, to the two players concerned: 8B, player 2, perk 1. Player 2's avatar shows perk 1's
        // effect; 02 in the last byte is perk 2's.
        {"perk event",
         true,
         {0x8B, 0x02, 0x01},
         IntoPlayerPacket(
             2, [](WireVectorDevice& d) { d.SendPerkEvent(d.GetPlayer(2).gameObject, d.GetPlayer(3).gameObject, 1); }),
         ShownPerks,
         "- - 1 - ",
         2,
         0x02,
         "- - 2 - "},
        // 29 death: 1D, victim 2, killer 0, weapon 23072 in 16 bits (5A 20), flags 01 (head shot), source kind 00,
        // body part 3 in the high four bits and direction sector 12 in the low four (3C). Player 2 dies and player
        // 0 has the kill; killer 03 gives it to player 3. The victim's mines go with it: 61 remove mines, 3D,
        // player 2.
        {"death",
         true,
         {0x1D, 0x02, 0x00, 0x5A, 0x20, 0x01, 0x00, 0x3C},
         IntoBroadcast(WriteDeath),
         Fates,
         "1 0 d0 0 ",
         2,
         0x03,
         "0 0 d0 1 ",
         {0x3D, 0x02}},
        // 44 player downed: 2C, player 2.
        {"player downed",
         true,
         {0x2C, 0x02},
         IntoBroadcast([](WireVectorDevice& d) { d.MP_SendPlayerDowned(2); }),
         Fates,
         "0 0 v0 0 ",
         1,
         0x03,
         "0 0 0 v0 "},
        // 50 score: 32, player 2, points 150 (00 00 00 96), gain 100 (00 00 00 64), kind 9 (domination), text id
        // 1498 (00 00 05 DA). Player 2 has 150 match points; 97 makes 151.
        {"score",
         true,
         {0x32, 0x02, 0x00, 0x00, 0x00, 0x96, 0x00, 0x00, 0x00, 0x64, 0x09, 0x00, 0x00, 0x05, 0xDA},
         IntoBroadcast([](WireVectorDevice& d) { d.MP_SendScoreMessage(2, 150, 100, 9, 1498); }),
         MatchPoints,
         "0 0 150 0 ",
         5,
         0x97,
         "0 0 151 0 "},
    };
    for (const SWireVector& vector : vectors) {
        tests::CheckWireVector(vector);
    }
}

// The fields of message 24 as the reader takes them, as one line; "refused" when it refuses the bytes.
std::string FireFields(const tests::WireBytes& bytes) {
    GameMpManager::SFireFields fields;
    if (!GameMpManager::ReadFireMessage(bytes.data(), bytes.size(), fields)) {
        return "refused";
    }
    std::ostringstream text;
    text << "time " << fields.time << " shooter " << int{fields.shooterId} << " origin " << fields.origin[0] << " "
         << fields.origin[1] << " " << fields.origin[2] << " direction " << fields.direction[0] << " "
         << fields.direction[1] << " " << fields.direction[2] << " weapon " << int{fields.weaponIndex} << " flags "
         << int{fields.flags} << " charge " << fields.charge << " target " << int{fields.targetKind} << " "
         << int{fields.targetId};
    return text.str();
}

// Message 24 from a client (player 1): the client's writer puts the vector into its broadcast packet, and the
// reader takes the vector to its fields; one changed byte is read as another field value, one missing byte refused.
// The level's box runs from 0 to 65535 on each axis, one step a unit; the weapon types are 7001 and 7002.
TEST(CombatVectorTest, AShotAsBytesBothWays) {
    const struct {
        const char* name;
        tests::WireBytes bytes;
        std::function<void(WireVectorDevice&)> write;
        std::string fields;
        size_t changedAt;
        uint8_t changedTo;
        std::string changedFields;
    } vectors[] = {
        // 18, length 22 (00 16), time 0x01020304, shooter 1, origin 10 20 30 (00 0A 00 14 00 1E), direction
        // (0, 0, -1) as (c + 1) x 32767.5 truncated (7F FF 7F FF 00 00), weapon index 1 (7002), flags 05 (second
        // fire mode, launch option). Shooter 02 reads as player 2.
        {"a plain shot",
         {0x18, 0x00, 0x16, 0x01, 0x02, 0x03, 0x04, 0x01, 0x00, 0x0A, 0x00,
          0x14, 0x00, 0x1E, 0x7F, 0xFF, 0x7F, 0xFF, 0x00, 0x00, 0x01, 0x05},
         [](WireVectorDevice& d) {
             d.MP_SendFireMessage({10, 20, 30}, {10, 20, 20}, 7002, d.GetPlayer(1).gameObject, 1, false, 0, 0.0f, 1,
                                  GameMpManager::NET_NOT_FOUND, 255, -1, 0x01020304);
         },
         "time 16909060 shooter 1 origin 10 20 30 direction 32767 32767 0 weapon 1 flags 5 charge 0 target 3 255",
         7,
         0x02,
         "time 16909060 shooter 2 origin 10 20 30 direction 32767 32767 0 weapon 1 flags 5 charge 0 target 3 255"},
        // 18, length 26 (00 1A), time 5, shooter 1, origin 10 10 10, the aimed point on it: the zero vector
        // (7F FF x 3), weapon index 0 (7001), flags 1A (charge, target, display option), charge 20.0 x 3276.75
        // (FF FF), target kind 2 (an NPC), target 104 (68). 69 in the last byte is NPC 105.
        {"a charged shot at a target",
         {0x18, 0x00, 0x1A, 0x00, 0x00, 0x00, 0x05, 0x01, 0x00, 0x0A, 0x00, 0x0A, 0x00,
          0x0A, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x00, 0x1A, 0xFF, 0xFF, 0x02, 0x68},
         [](WireVectorDevice& d) {
             d.MP_SendFireMessage({10, 10, 10}, {10, 10, 10}, 7001, d.GetPlayer(1).gameObject, 0, true, 1, 20.0f, 0,
                                  GameMpManager::NET_NPC, 104, -1, 5);
         },
         "time 5 shooter 1 origin 10 10 10 direction 32767 32767 32767 weapon 0 flags 26 charge 65535 target 2 104",
         25,
         0x69,
         "time 5 shooter 1 origin 10 10 10 direction 32767 32767 32767 weapon 0 flags 26 charge 65535 target 2 105"},
    };
    for (const auto& vector : vectors) {
        SCOPED_TRACE(vector.name);
        WireVectorDevice client(false);
        client.SetWorldBox({{0, 0, 0}, {65535, 65535, 65535}});
        client.AddWeaponType(7001);
        client.AddWeaponType(7002);
        vector.write(client);
        EXPECT_EQ(tests::Hex(client.GetBroadcastPacket()), tests::Hex(vector.bytes)) << "written";
        EXPECT_EQ(FireFields(vector.bytes), vector.fields) << "read";
        tests::WireBytes changed = vector.bytes;
        changed[vector.changedAt] = vector.changedTo;
        EXPECT_EQ(FireFields(changed), vector.changedFields) << "read with byte " << vector.changedAt << " changed";
        EXPECT_EQ(FireFields(tests::WireBytes(vector.bytes.begin(), vector.bytes.end() - 1)), "refused");
    }
}

} // namespace
} // namespace combatvectors
