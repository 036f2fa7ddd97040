#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What the match web services answered, kept for the online screens. Every number starts as kUnknown
// until a reply gives it.
namespace match_web {

inline constexpr int32_t kUnknown = -666666;

// The player's own ranking and statistics (reply fields 3 to 20, field 15 skipped).
struct OwnRanking {
    // Fields 3-14, 17, 19 and 20 in order.
    static constexpr int kNumberCount = 15;
    static constexpr int kKills = 1;
    static constexpr int kDeaths = 2;
    static constexpr int kExperience = 3;
    // The three values before the ratio pair.
    static constexpr int kTripleFirst = 5;
    static constexpr int kRatioNumerator = 8;
    static constexpr int kRatioDenominator = 9;
    static constexpr int kEvolveCount = 11;

    int32_t rank = kUnknown;
    int32_t tournamentRank = kUnknown;
    std::array<int32_t, kNumberCount> numbers{};
    // Fields 16 and 18.
    std::array<std::string, 2> texts;

    void Reset() {
        rank = kUnknown;
        tournamentRank = kUnknown;
        ResetStatistics();
    }
    void ResetStatistics() {
        numbers.fill(kUnknown);
        texts = {};
    }
};

struct LeaderboardEntry {
    int32_t id = 0;
    std::string name;
    std::array<int32_t, 4> values{};
    std::array<int32_t, 2> extra{};
};

// Another player's statistics: eight values (the eighth a count) and a ninth summed over that count.
struct PlayerStats {
    static constexpr int kValueCount = 9;
    std::array<int32_t, kValueCount> values{};
    std::string name;

    void Reset() { values.fill(kUnknown); }
};

struct Tournament {
    static constexpr int kSettingCount = 8;
    // The room settings kept from a tournament's key and value pairs, in this order.
    static constexpr std::array<const char*, kSettingCount> kSettingKeys = {
        "map",        "game_mode",     "time_limit",   "score_limit",
        "aim_assist", "friendly_fire", "weapons_stay", "team_auto_balance"};

    int32_t id = 0;
    std::string name;
    int32_t endTime = 0;
    std::string text;
    std::array<int32_t, 2> values{};
    std::vector<std::array<int32_t, 4>> prizes;
    std::array<int32_t, kSettingCount> settings{};
};

// A record of the tournament-match reply: a prize waiting for the player. Its numbers are the prize's id
// (the claim names it), its tournament and its kind; then its text and its amount.
struct TournamentMatch {
    static constexpr size_t kPrizeId = 0;
    static constexpr size_t kPrizeTournament = 1;
    static constexpr size_t kPrizeKind = 2;

    std::array<int32_t, 3> numbers{};
    std::string text;
    int32_t value = 0;
};

} // namespace match_web
