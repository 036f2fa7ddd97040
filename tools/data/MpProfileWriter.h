#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// What a multiplayer profile payload ("a7.dat" before its container) states: the row counts of the eight
// tables (primary and secondary weapons, add-ons, perks, items, killchains, kill signatures, presets), the
// coins, the experience and the purchased flags of the rows in that order.
struct MpProfileContent {
    std::array<int32_t, 8> counts{};
    int32_t coins = 0;
    int32_t experience = 0;
    std::vector<bool> purchased;
};

// The payload through the game's own stream: the ten words, then one bit per flag, least significant first.
std::string MpProfilePayload(const MpProfileContent& content);

} // namespace tools
