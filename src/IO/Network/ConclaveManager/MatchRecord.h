#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One player of a stored match: name, a first value kept in 8 bits, then the second to the seventh
// values (the sixth and seventh only in game mode 7). The screens read them as the team (1 = first team),
// XP, score, kills, deaths and the two values of the comparison panel; the evolve count is not stored in the
// record and reads 0.
struct MH_Player {
    std::string name;
    uint8_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    int32_t value4 = 0;
    int32_t value5 = 0;
    int32_t value6 = 0;
    int32_t value7 = 0;
    // Last, so that the record's values keep their order in brace initialisers.
    uint8_t evolveCount = 0;

    uint8_t team() const { return value1; }
    int32_t xp() const { return value2; }
    int32_t score() const { return value3; }
    int32_t kills() const { return value4; }
    int32_t deaths() const { return value5; }
};

// The record of a finished multiplayer match (key "match_N", private): its settings, result, reward and
// coin balance, the best player with nine of its statistics counters, the team scores of a team mode and
// one entry per player.
struct MH_Match {
    int32_t levelIndex = 0;
    int32_t gameMode = 0;
    int32_t timeLimit = 0;
    int32_t scoreLimit = 0;
    int32_t result = 0;
    int32_t firstTeamScore = 0;
    int32_t secondTeamScore = 0;
    int32_t matchReward = 0;
    int32_t coinBalance = 0;
    std::string bestPlayerName;
    int32_t c1 = 0, c2 = 0, c3 = 0, c4 = 0, c5 = 0, c6 = 0, c7 = 0, c8 = 0, c9 = 0;
    std::vector<MH_Player> players;
};

namespace match_record {

constexpr size_t kTextLimit = 1999;
constexpr int32_t kMode7 = 7;
// Names longer than this are cut when read: no name the game shows is longer.
constexpr size_t kNameLimit = 63;
// A record names at most one entry per player slot of a session.
constexpr size_t kMaxPlayers = 12;

// Whether a mode's record carries the two team scores (the team modes 1, 2, 3, 4 and 6).
bool IsTeamMode(int32_t mode);
// The record's text; names have their "|", "^" and "#" replaced so that they cannot forge fields.
std::string Write(const MH_Match& match);
// The match of a text; every field, player and name bounded.
MH_Match Read(std::string_view text);

} // namespace match_record
