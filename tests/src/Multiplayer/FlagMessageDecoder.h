/*
 * Turns the flag messages of a raw packet back into values a test can compare. Each decoder takes
 * the messages of its type from MessagesOfType and reads fields at fixed offsets, byte 0 being the
 * type. States also need a session, because their position travels quantized. A packet without
 * such messages gives an empty list.
 */
#pragma once

#include "Multiplayer/GameMpManager.h"
#include "tests/src/Multiplayer/DeathMessageDecoder.h"
#include "Multiplayer/MessageWords.h"

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tests {

// A flag state (message 41) as a receiver reads it; the position through the session that wrote it.
struct DecodedFlagState {
    int32_t flagId = 0;
    // The -1 stands only until decoding: the byte is read unsigned, so a decoded index is 0 to
    // 255.
    int32_t playerIndex = -1;
    int32_t killer = 255;
    int32_t state = 0; // carried
    vantor::core::vector3df position;
    int32_t zoneId = 0;
    int32_t home = 0;
};

inline std::vector<DecodedFlagState> DecodeFlagStates(const GameMpManager& session, const std::vector<uint8_t>& packet) {
    std::vector<DecodedFlagState> states;
    for (const std::vector<uint8_t>& m : MessagesOfType(packet, GameMpManager::kMessageFlagState)) {
        DecodedFlagState state;
        state.flagId = static_cast<int32_t>(message_words::GetWord(m.data() + 1));
        state.playerIndex = m[5];
        state.killer = m[6];
        state.state = m[7];
        // Three 16-bit steps fill bytes 8 to 13, so the zone's word starts at 14.
        const uint16_t steps[3] = {message_words::GetHalf(m.data() + 8), message_words::GetHalf(m.data() + 10),
                                   message_words::GetHalf(m.data() + 12)};
        state.position = session.DequantizePosition(steps);
        state.zoneId = static_cast<int32_t>(message_words::GetWord(m.data() + 14));
        state.home = m[18];
        states.push_back(state);
    }
    return states;
}

// The captures (message 42): {team, player}.
inline std::vector<std::pair<int32_t, int32_t>> DecodeFlagCaptures(const std::vector<uint8_t>& packet) {
    std::vector<std::pair<int32_t, int32_t>> captures;
    for (const std::vector<uint8_t>& m : MessagesOfType(packet, GameMpManager::kMessageFlagCaptured)) {
        captures.emplace_back(m[1], m[2]);
    }
    return captures;
}

} // namespace tests
