#pragma once

#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageSizeTable.h"

#include <cstdint>
#include <vector>

namespace tests {

// A death (message 29, or 30 for a networked object: its id alone) read field by field as a receiver reads it.
struct DecodedDeath {
    uint8_t type = GameMpManager::kMessageDeath;
    int32_t victimId = -1;
    int32_t killerId = -1;
    int32_t weaponId = 0;
    uint8_t flags = 0;
    int32_t sourceKind = 0;
    int32_t bodyPart = 0;
    int32_t directionSector = 0;

    bool HeadShot() const { return (flags & GameMpManager::kDeathFlagHeadShot) != 0; }
};

// The packet's messages one by one (type byte first), as far as the sizes table can split them.
inline std::vector<std::vector<uint8_t>> SplitMessages(const std::vector<uint8_t>& packet) {
    std::vector<std::vector<uint8_t>> messages;
    size_t at = 0;
    while (at < packet.size()) {
        const int32_t size = GetMessageSize(packet.data() + at, packet.size() - at);
        if (size <= 0 || at + static_cast<size_t>(size) > packet.size()) {
            break;
        }
        messages.emplace_back(packet.begin() + static_cast<std::ptrdiff_t>(at),
                              packet.begin() + static_cast<std::ptrdiff_t>(at + static_cast<size_t>(size)));
        at += static_cast<size_t>(size);
    }
    return messages;
}

// The messages of one type in the packet.
inline std::vector<std::vector<uint8_t>> MessagesOfType(const std::vector<uint8_t>& packet, uint8_t type) {
    std::vector<std::vector<uint8_t>> found;
    for (std::vector<uint8_t>& message : SplitMessages(packet)) {
        if (message[0] == type) {
            found.push_back(std::move(message));
        }
    }
    return found;
}

// The deaths of the packet in order: messages 29 and 30.
inline std::vector<DecodedDeath> DecodeDeaths(const std::vector<uint8_t>& packet) {
    std::vector<DecodedDeath> deaths;
    for (const std::vector<uint8_t>& m : SplitMessages(packet)) {
        if (m[0] == GameMpManager::kMessageObjectDestroyed && m.size() >= 2) {
            DecodedDeath death;
            death.type = m[0];
            death.victimId = m[1];
            death.killerId = GameMpManager::kNoNetworkId;
            deaths.push_back(death);
            continue;
        }
        if (m[0] != GameMpManager::kMessageDeath || m.size() < GameMpManager::kDeathMessageSize) {
            continue;
        }
        DecodedDeath death;
        death.victimId = m[1];
        death.killerId = m[2];
        death.weaponId = static_cast<int16_t>(static_cast<uint16_t>(m[3] << 8 | m[4]));
        death.flags = m[5];
        death.sourceKind = m[6];
        death.bodyPart = m[7] >> 4;
        death.directionSector = m[7] & 0xF;
        deaths.push_back(death);
    }
    return deaths;
}

// The id byte the session's messages name the object by; 255 for an object it does not know.
inline int32_t NetworkIdOf(const GameMpManager& session, const CGameObject* object) {
    int32_t id = 0;
    int32_t type = GameMpManager::NET_NOT_FOUND;
    session.GetIdAndTypeForObject(object, id, type);
    return type == GameMpManager::NET_NOT_FOUND ? GameMpManager::kNoNetworkId : id;
}

} // namespace tests
