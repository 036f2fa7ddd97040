#pragma once

#include "Multiplayer/GameMpManager.h"
#include "tests/src/Multiplayer/DeathMessageDecoder.h"

#include <cstdint>
#include <vector>

namespace tests {

// A seat, respawn or rest message of a vehicle or a mounted gun, read as a receiver reads it: the player, the
// vehicle (or gun object) and the third field (the seat of 85 and 87, the credited player of 86).
struct DecodedRide {
    uint8_t type = 0;
    int32_t player = -1;
    int32_t vehicle = -1;
    int32_t third = -1;
};

inline std::vector<DecodedRide> DecodeRides(const std::vector<uint8_t>& packet) {
    std::vector<DecodedRide> rides;
    for (const std::vector<uint8_t>& m : SplitMessages(packet)) {
        switch (m[0]) {
        case GameMpManager::kMessageVehicleEntered:
        case GameMpManager::kMessageVehicleLeft:
        case GameMpManager::kMessageVehicleEnterRequest:
            rides.push_back({m[0], m[1], m[2], m[3]});
            break;
        case GameMpManager::kMessageVehicleKinematicState:
            rides.push_back({m[0], -1, m[3], -1});
            break;
        case GameMpManager::kMessageVehicleRespawned:
        case GameMpManager::kMessageVehicleAtRest:
            rides.push_back({m[0], -1, m[1], -1});
            break;
        default:
            break;
        }
    }
    return rides;
}

// The mounted-gun and mech seat messages (127 to 129, 140 to 142) as the values the old record list held: the
// player and the gun's object id, the mech's index, or 0 for a gun left.
inline std::vector<GameMpManager::SValueMessage> DecodeRideValues(const std::vector<uint8_t>& packet) {
    std::vector<GameMpManager::SValueMessage> values;
    for (const std::vector<uint8_t>& m : SplitMessages(packet)) {
        switch (m[0]) {
        case GameMpManager::kMessageMachineGunRequest:
        case GameMpManager::kMessageMachineGunTaken:
            values.push_back({m[0], m[1], static_cast<int32_t>(static_cast<uint32_t>(m[2]) << 24 | m[3] << 16 | m[4] << 8 | m[5])});
            break;
        case GameMpManager::kMessageLeftMachineGun:
            values.push_back({m[0], m[1], 0});
            break;
        case GameMpManager::kMessageMechRequest:
        case GameMpManager::kMessageMechTaken:
        case GameMpManager::kMessageLeftMech:
            values.push_back({m[0], m[1], m[2]});
            break;
        default:
            break;
        }
    }
    return values;
}

} // namespace tests
