// Flag and capture-point messages, consumables and the player flags as fixed bytes worked out by hand (type byte, then
// the fields big-endian; the progress of 122 is the one float, least significant byte first): the sender's writer
// produces them and the receiver applies them; one changed byte is seen.
#include "Multiplayer/CCapturePointComponent.h"
#include "tests/src/Multiplayer/WireVectorDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace objectivevectors {
namespace {

using tests::IntoBroadcast;
using tests::IntoPlayerPacket;
using tests::SWireVector;
using tests::WireVectorDevice;

// The level's one capture point, index 0, made for the device and kept with its objects.
CCapturePointComponent& AddPoint(WireVectorDevice& device) {
    device.objects.push_back(std::make_unique<CGameObject>(40));
    CGameObject& point = *device.objects.back();
    auto* component = new CCapturePointComponent(&point);
    point.AddComponent(component);
    device.AddCapturePoint(&point);
    return *component;
}

CCapturePointComponent& Point(WireVectorDevice& device) {
    return *static_cast<CCapturePointComponent*>(device.objects.back()->GetComponent(CCapturePointComponent::kTypeId));
}

// Per player: 1 while it stands in a capture point.
std::string Standing(WireVectorDevice& device) {
    std::string text;
    for (int32_t id = 0; id < WireVectorDevice::kPlayers; ++id) {
        text += device.GetPlayer(id).currentCapturePoint.Get() != nullptr ? "1" : "0";
    }
    return text;
}

std::string Progress(WireVectorDevice& device) {
    return "progress " + std::to_string(static_cast<int>(Point(device).GetProgress() * 10.0f)) + " standing " +
           Standing(device);
}

TEST(ObjectiveVectorTest, TheHostsObjectiveMessagesAsBytesBothWays) {
    const SWireVector vectors[] = {
        // 42 flag captured: 2A, team 2, player 3. Team 2 scores; 01 gives the point to team 1.
        {"flag captured",
         true,
         {0x2A, 0x02, 0x03},
         IntoBroadcast([](WireVectorDevice& d) { d.MP_SendFlagCaptured(2, 3); }),
         [](WireVectorDevice& d) {
             return "teams " + std::to_string(d.GetTeamScore(1)) + " " + std::to_string(d.GetTeamScore(2));
         },
         "teams 0 1",
         1,
         0x01,
         "teams 1 0"},
        // 120 capture point entered: 78, player 2, point 0.
        {"capture point entered",
         true,
         {0x78, 0x02, 0x00},
         IntoBroadcast([](WireVectorDevice& d) {
             d.MP_WriteCapturePointPresence(GameMpManager::kMessageCapturePointEntered, 2, 0);
         }),
         Standing,
         "0010",
         1,
         0x03,
         "0001",
         {},
         [](WireVectorDevice& d) { AddPoint(d); }},
        // 121 capture point left: 79, player 2, point 0; player 2 stood in it.
        {"capture point left",
         true,
         {0x79, 0x02, 0x00},
         IntoBroadcast([](WireVectorDevice& d) {
             d.MP_WriteCapturePointPresence(GameMpManager::kMessageCapturePointLeft, 2, 0);
         }),
         Standing,
         "0000",
         1,
         0x00,
         "0010",
         {},
         [](WireVectorDevice& d) {
             AddPoint(d);
             d.GetPlayer(2).currentCapturePoint = d.objects.back()->GetHandle();
         }},
        // 122 capture point progress: 7A, point 0, 25.0 (41 C8 00 00) low byte first (00 00 C8 41), new owner 1,
        // previous owner 0. 42 in the float's last byte is 100.0. Progress in tenths; a point starts at 50.0.
        {"capture point progress",
         true,
         {0x7A, 0x00, 0x00, 0x00, 0xC8, 0x41, 0x01, 0x00},
         IntoBroadcast([](WireVectorDevice& d) { d.MP_SendCapturePointProgress(25.0f, 0, 1, 0); }),
         Progress,
         "progress 250 standing 0000",
         5,
         0x42,
         "progress 1000 standing 0000",
         {},
         [](WireVectorDevice& d) { AddPoint(d); }},
        // 123 capture point state, to the joining client: 7B, point 0, progress 25.0 x 10000 = 250000
        // (00 03 D0 90), direction 0 + 1 (01), nobody standing in it (FF); 02 puts player 2 in it.
        {"capture point state",
         true,
         {0x7B, 0x00, 0x00, 0x03, 0xD0, 0x90, 0x01, 0xFF},
         IntoPlayerPacket(1,
                          [](WireVectorDevice& d) {
                              AddPoint(d).SetProgress(25.0f, 0);
                              d.MP_SendCapturePointStates(1);
                          }),
         Progress,
         "progress 250 standing 0000",
         7,
         0x02,
         "progress 250 standing 0010",
         {},
         [](WireVectorDevice& d) { AddPoint(d); }},
    };
    for (const SWireVector& vector : vectors) {
        tests::CheckWireVector(vector);
    }
}

// Per player: 1 while any of its consumables' timers runs.
std::string ConsumablesRunning(WireVectorDevice& device) {
    std::string text;
    for (int32_t id = 0; id < WireVectorDevice::kPlayers; ++id) {
        bool running = false;
        for (const int32_t timer : device.GetPlayer(id).consumableTimers) {
            running = running || timer != 0;
        }
        text += running ? "1 " : "0 ";
    }
    return text;
}

TEST(ObjectiveVectorTest, ConsumablesAsBytesBothWays) {
    // 161 consumable request: A1, player 1, kind 3. The host sends it back to the asking player's device; kind 04
    // goes back as it came.
    tests::CheckWireVector({"consumable request",
                            false,
                            {0xA1, 0x01, 0x03},
                            IntoBroadcast([](WireVectorDevice& d) { d.MP_ClientSendConsumableRequest(1, 3); }),
                            [](WireVectorDevice& d) { return "to 1: " + tests::Hex(d.GetPlayerPacket(1)); },
                            "to 1: a1 1 3 ",
                            2,
                            0x04,
                            "to 1: a1 1 4 "});
    // 162 consumable use, to every player: A2, player 2, kind 9 (its effects end). Players 2 and 3 had effects
    // running; player 03 in its place ends player 3's.
    tests::CheckWireVector({"consumable use",
                            true,
                            {0xA2, 0x02, 0x09},
                            IntoPlayerPacket(1, [](WireVectorDevice& d) { d.MP_ServerSendConsumableUse(2, 9); }),
                            ConsumablesRunning,
                            "0 0 0 1 ",
                            1,
                            0x03,
                            "0 0 1 0 ",
                            {},
                            [](WireVectorDevice& d) {
                                for (const int32_t id : {2, 3}) {
                                    for (int32_t& timer : d.GetPlayer(id).consumableTimers) {
                                        timer = 5000;
                                    }
                                }
                            }});
}

TEST(ObjectiveVectorTest, AClientsPlayerFlagsAsBytesBothWays) {
    // 163 player flags: A3, player 1, flags 05; 06 in the last byte.
    tests::CheckWireVector({"player flags",
                            false,
                            {0xA3, 0x01, 0x05},
                            IntoBroadcast([](WireVectorDevice& d) { d.MP_ClientSendPlayerFlags(1, 0x05); }),
                            [](WireVectorDevice& d) {
                                std::string text;
                                for (int32_t id = 0; id < WireVectorDevice::kPlayers; ++id) {
                                    text += std::to_string(d.GetPlayer(id).playerFlags) + " ";
                                }
                                return text;
                            },
                            "0 5 0 0 ",
                            2,
                            0x06,
                            "0 6 0 0 "});
}

} // namespace
} // namespace objectivevectors
