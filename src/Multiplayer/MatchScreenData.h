#pragma once

#include <array>
#include <cstdint>
#include <string>

// What a player's details give the match screens: the name, the XP total before the match and the evolve
// count of the player's online profile (0 until it has arrived).
struct SMatchPlayerProgress {
    std::string name;
    int32_t xp = 0;
    int32_t evolveCount = 0;
};

// The match data that the in-match screens read and the ranking writes: the best player of each team as
// the ranking last found it (-1: none) and each slot's XP and evolve count.
struct SMatchScreenData {
    static constexpr int32_t kSlots = 12;

    std::array<int32_t, 2> bestPlayerOfTeam{-1, -1};
    std::array<int32_t, kSlots> xp{};
    std::array<int32_t, kSlots> evolveCount{};
};
