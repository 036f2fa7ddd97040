/*
 * Walks a raw packet message by message and turns its two kinds of fire message into plain structs
 * that a test can compare. The size table gives each message's length, so other kinds are stepped
 * over without being decoded. Multi-byte fields are read high byte first, and a field that a
 * message does not carry keeps the default of the struct.
 */
#pragma once

#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageSizeTable.h"

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

namespace tests {

// The shots (messages 24 and 25) among a packet's messages, read field by field as a receiver would: positions
// and weapons through the session that wrote them.
struct DecodedShot {
    uint8_t type = 0;
    int32_t time = 0;
    int32_t shooterId = -1;
    vantor::core::vector3df origin;
    vantor::core::vector3df direction;
    uint16_t directionSteps[3] = {0, 0, 0};
    int32_t weaponId = -1;
    uint8_t flags = 0;
    float charge = 0.0f;
    int32_t targetKind = 3;
    int32_t targetId = 255;
    size_t size = 0;

    bool SecondMode() const { return (flags & 1) != 0; }
    bool ChargePresent() const { return (flags & 2) != 0; }
    bool LaunchOption() const { return (flags & 4) != 0; }
    bool DisplayOption() const { return (flags & 16) != 0; }
};

inline uint16_t ReadHalf(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] << 8 | at[1]);
}

inline std::vector<DecodedShot> DecodeShots(const GameMpManager& session, const std::vector<uint8_t>& packet) {
    std::vector<DecodedShot> shots;
    size_t at = 0;
    while (at < packet.size()) {
        const int32_t size = GetMessageSize(packet.data() + at, packet.size() - at);
        // An unknown size or a message running past the packet's end stops the walk; the shots
        // found so far are still returned.
        if (size <= 0 || at + static_cast<size_t>(size) > packet.size()) {
            break;
        }
        const uint8_t* m = packet.data() + at;
        DecodedShot shot;
        shot.type = m[0];
        shot.size = static_cast<size_t>(size);
        // The short form yields only type, size and shooter here.
        if (m[0] == GameMpManager::kMessageShortFire) {
            shot.shooterId = m[1];
            shots.push_back(shot);
        } else if (m[0] == GameMpManager::kMessageFire && size >= 22) {
            shot.time = static_cast<int32_t>(static_cast<uint32_t>(m[3]) << 24 | static_cast<uint32_t>(m[4]) << 16 |
                                             static_cast<uint32_t>(m[5]) << 8 | m[6]);
            shot.shooterId = m[7];
            const uint16_t origin[3] = {ReadHalf(m + 8), ReadHalf(m + 10), ReadHalf(m + 12)};
            shot.origin = session.DequantizePosition(origin);
            for (int axis = 0; axis < 3; ++axis) {
                shot.directionSteps[axis] = ReadHalf(m + 14 + 2 * axis);
            }
            // Maps 0 to -1 and 65535 to 1; zero has no exact step, as 32767 gives about -0.000015.
            shot.direction = {static_cast<float>(shot.directionSteps[0]) / 32767.5f - 1.0f,
                              static_cast<float>(shot.directionSteps[1]) / 32767.5f - 1.0f,
                              static_cast<float>(shot.directionSteps[2]) / 32767.5f - 1.0f};
            shot.weaponId = session.GetWeaponTypeAt(m[20]);
            shot.flags = m[21];
            // The optional fields follow the fixed 22 bytes, so the target starts at 24 with a
            // charge present and at 22 without.
            size_t field = 22;
            if (shot.ChargePresent()) {
                // The full 65535 reads as a charge of 20.
                shot.charge = static_cast<float>(ReadHalf(m + field)) / 3276.75f;
                field += 2;
            }
            if ((shot.flags & 8) != 0) {
                shot.targetKind = m[field];
                shot.targetId = m[field + 1];
            }
            shots.push_back(shot);
        }
        at += static_cast<size_t>(size);
    }
    return shots;
}

} // namespace tests
