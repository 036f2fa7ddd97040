// The player action messages as fixed bytes worked out by hand (type byte, then the fields big-endian; the float of
// 126 least significant byte first): the sender's writer produces them and the receiver applies them; one changed
// byte is seen. Where the receiver's only effect is the host's relay, the relayed copy is what the test reads: the
// host reads the acting player at the byte the layout gives and refuses a message naming another player.
#include "tests/src/Multiplayer/WireVectorDevice.h"

#include <gtest/gtest.h>

#include <string>

namespace playeractionvectors {
namespace {

using tests::IntoBroadcast;
using tests::IntoPlayerPacket;
using tests::SWireVector;
using tests::WireVectorDevice;

std::string Weapon(WireVectorDevice& device, int32_t id) {
    return "weapon " + std::to_string(device.Remote(id).GetCurrentWeaponId());
}

// What the host passed on to player 2's device.
std::string RelayedToPlayer2(WireVectorDevice& device) {
    return "to 2: " + tests::Hex(device.GetPlayerPacket(2));
}

std::string Posture(WireVectorDevice& device, int32_t id) {
    return "posture " + std::to_string(device.Remote(id).GetWeaponPosture());
}

std::string Healths(WireVectorDevice& device) {
    std::string text;
    for (int32_t id = 0; id < WireVectorDevice::kPlayers; ++id) {
        text += std::to_string(static_cast<int>(device.GetPlayer(id).gameObject->GetHealth() * 10.0f)) + " ";
    }
    return text;
}

std::string Revives(WireVectorDevice& device) {
    std::string text;
    for (int32_t id = 0; id < WireVectorDevice::kPlayers; ++id) {
        text += std::to_string(device.GetPlayer(id).mode7Revives) + (device.GetPlayer(id).downed ? "d " : " ");
    }
    return text;
}

// A client sends its own player's actions (player 1, device 1); the host reads them.
TEST(PlayerActionVectorTest, AClientsActionsAsBytesBothWays) {
    const SWireVector vectors[] = {
        // 34 weapon switch: 22, player 1, weapon 23051 (00 00 5A 0B). The host's avatar switches and the others
        // hear it; 5A 0C is weapon 23052.
        {"weapon switch",
         false,
         {0x22, 0x01, 0x00, 0x00, 0x5A, 0x0B},
         IntoBroadcast([](WireVectorDevice& d) { d.MP_SendWeaponSwitch(1, 23051, -1); }),
         [](WireVectorDevice& d) { return Weapon(d, 1) + " " + RelayedToPlayer2(d); },
         "weapon 23051 to 2: 22 1 0 0 5a b ",
         5,
         0x0C,
         "weapon 23052 to 2: 22 1 0 0 5a c "},
        // 49 action: 31, player 1, action 17 (11). Player 2 in its place is not the sender: refused.
        {"action",
         false,
         {0x31, 0x01, 0x11},
         IntoBroadcast([](WireVectorDevice& d) { d.MP_SendPlayerAction(1, 17, -1); }),
         RelayedToPlayer2,
         "to 2: 31 1 11 ",
         1,
         0x02,
         "to 2: "},
        // 51 detonate: 33, player 1.
        {"detonate",
         false,
         {0x33, 0x01},
         IntoBroadcast([](WireVectorDevice& d) { d.MP_SendDetonate(1, -1); }),
         RelayedToPlayer2,
         "to 2: 33 1 ",
         1,
         0x02,
         "to 2: "},
        // 52 full health: 34, player 1; the host sets player 1's object to its maximum and relays nothing.
        // Players in tenths: 40.0 is 400. Player 3 in its place is not the sender's: refused.
        {"full health",
         false,
         {0x34, 0x01},
         IntoBroadcast([](WireVectorDevice& d) { d.MP_SendFullHealth(1); }),
         [](WireVectorDevice& d) { return Healths(d) + RelayedToPlayer2(d); },
         "400 1000 400 400 to 2: ",
         1,
         0x03,
         "400 400 400 400 to 2: "},
        // 54 stop fire: 36, player 1 (a client always names its own player, whatever it is asked).
        {"stop fire",
         false,
         {0x36, 0x01},
         IntoBroadcast([](WireVectorDevice& d) { d.MP_SendStopFire(3, -1); }),
         RelayedToPlayer2,
         "to 2: 36 1 ",
         1,
         0x02,
         "to 2: "},
        // 55 end fire: 37, player 1, weapon 23057 (00 00 5A 11).
        {"end fire",
         false,
         {0x37, 0x01, 0x00, 0x00, 0x5A, 0x11},
         IntoBroadcast([](WireVectorDevice& d) { d.MP_SendEndFire(1, 23057, -1); }),
         RelayedToPlayer2,
         "to 2: 37 1 0 0 5a 11 ",
         4,
         0x5B,
         "to 2: 37 1 0 0 5b 11 "},
        // 126 self damage: 7E, player 1, 10.0 as 41 20 00 00 sent low byte first (00 00 20 41). 40 - 10 leaves
        // 30.0; with 40 in the last byte the amount is 2.5 and 37.5 is left.
        {"self damage",
         false,
         {0x7E, 0x01, 0x00, 0x00, 0x20, 0x41},
         IntoBroadcast([](WireVectorDevice& d) { d.MP_SendSelfDamage(10.0f); }),
         Healths,
         "400 300 400 400 ",
         5,
         0x40,
         "400 375 400 400 "},
        // 137 weapon posture: 89, one byte, player 1 in the high four bits, posture 2 (aiming) in the low four.
        {"weapon posture",
         false,
         {0x89, 0x12},
         IntoBroadcast([](WireVectorDevice& d) { d.MP_SendWeaponPosture(1, 2, -1); }),
         [](WireVectorDevice& d) { return Posture(d, 1) + " " + RelayedToPlayer2(d); },
         "posture 2 to 2: 89 12 ",
         1,
         0x13,
         "posture 3 to 2: 89 13 "},
        // 149 elevator enter: 95, player 1, elevator 77 (00 00 00 4D). The host writes it on into its broadcast.
        {"elevator enter",
         false,
         {0x95, 0x01, 0x00, 0x00, 0x00, 0x4D},
         IntoBroadcast([](WireVectorDevice& d) { d.MP_SendElevator(1, true, 77); }),
         [](WireVectorDevice& d) {
             return std::to_string(d.Remote(1).GetElevatorId()) + " all: " + tests::Hex(d.GetBroadcastPacket());
         },
         "77 all: 95 1 0 0 0 4d ",
         5,
         0x4E,
         "78 all: 95 1 0 0 0 4e "},
        // 150 elevator exit: 96, player 1.
        {"elevator exit",
         false,
         {0x96, 0x01},
         IntoBroadcast([](WireVectorDevice& d) { d.MP_SendElevator(1, false, 77); }),
         [](WireVectorDevice& d) { return "all: " + tests::Hex(d.GetBroadcastPacket()); },
         "all: 96 1 ",
         1,
         0x02,
         "all: "},
        // 105 revive with med box: 69, revived player 2 (down), reviver 1 (the sender's own player). The host raises
        // player 2 and scores player 1; naming reviver 3 is refused.
        {"med-box revive",
         false,
         {0x69, 0x02, 0x01},
         IntoBroadcast([](WireVectorDevice& d) { d.MP_SendMedBoxRevive(2); }),

         [](WireVectorDevice& d) { return Revives(d); },
         "0 1 0 0 ",
         2,
         0x03,
         "0 0 0 0 "},
    };
    for (const SWireVector& vector : vectors) {
        tests::CheckWireVector(vector);
    }
}

// The host's messages about its own player (0) or the players it decides about, read by a client (player 1).
TEST(PlayerActionVectorTest, TheHostsActionsAsBytesBothWays) {
    const SWireVector vectors[] = {
        // 34 weapon switch, relayed form: into the client's own packet. 22, player 0, weapon 23057 (00 00 5A 11).
        {"weapon switch",
         true,
         {0x22, 0x00, 0x00, 0x00, 0x5A, 0x11},
         IntoPlayerPacket(1, [](WireVectorDevice& d) { d.MP_SendWeaponSwitch(0, 23057, -1); }),
         [](WireVectorDevice& d) { return Weapon(d, 0); },
         "weapon 23057",
         1,
         0x02,
         "weapon -1"},
        // 137 weapon posture: 89, player 0 and posture 3 (reloading); 23 names player 2.
        {"weapon posture",
         true,
         {0x89, 0x03},
         IntoPlayerPacket(1, [](WireVectorDevice& d) { d.MP_SendWeaponPosture(0, 3, -1); }),
         [](WireVectorDevice& d) { return Posture(d, 0) + " " + Posture(d, 2); },
         "posture 3 posture -1",
         1,
         0x23,
         "posture -1 posture 3"},
        // 103 player down: 67, player 2.
        {"player down",
         true,
         {0x67, 0x02},
         IntoBroadcast([](WireVectorDevice& d) {
             d.GetPlayer(2).downed = true;
             d.MP_SendPlayerDown(2);
         }),
         Revives,
         "0 0 0d 0 ",
         1,
         0x03,
         "0 0 0 0d "},
        // 104 revived: 68, revived player 2, reviver 3; the client counts reviver 3's revive.
        {"revived",
         true,
         {0x68, 0x02, 0x03},
         IntoBroadcast([](WireVectorDevice& d) { d.MP_SendRevived(2, 3); }),
         Revives,
         "0 0 0 1 ",
         2,
         0x00,
         "1 0 0 0 "},
        // 52 full health: 34, player 2.
        {"full health",
         true,
         {0x34, 0x02},
         IntoBroadcast([](WireVectorDevice& d) { d.MP_SendFullHealth(2); }),
         Healths,
         "400 400 1000 400 ",
         1,
         0x00,
         "1000 400 400 400 "},
    };
    for (const SWireVector& vector : vectors) {
        tests::CheckWireVector(vector);
    }
}

} // namespace
} // namespace playeractionvectors
