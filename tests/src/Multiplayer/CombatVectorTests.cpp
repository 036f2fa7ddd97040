// Damage reports, deaths, downs and scores as fixed bytes worked out by hand (type byte, then the fields
// big-endian): the host's writers produce them and a client applies them; one changed byte is seen.
#include "tests/src/Multiplayer/WireVectorDevice.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace combatvectors
