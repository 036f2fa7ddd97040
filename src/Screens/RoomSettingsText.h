#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The settings text a room's host publishes to the lobby: eleven numbers and a trailing text, each
// followed by "|" but the text: level|mode|time limit|score limit|max players|aim assist|weapons stay|
// friendly fire|auto balance|kill chains|(unused)|text.
struct SRoomSettings {
    static constexpr size_t kNumberCount = 11;
    // The trailing text is held in a 40-byte field by the peers: 39 characters at most.
    static constexpr size_t kMaxTextLength = 39;

    std::array<int32_t, kNumberCount> numbers{};
    std::string text;

    int32_t Level() const { return numbers[0]; }
    int32_t GameMode() const { return numbers[1]; }
    int32_t TimeLimit() const { return numbers[2]; }
    int32_t ScoreLimit() const { return numbers[3]; }
    int32_t MaxPlayers() const { return numbers[4]; }
    bool AimAssist() const { return numbers[5] != 0; }
    bool WeaponsStay() const { return numbers[6] != 0; }
    bool FriendlyFire() const { return numbers[7] != 0; }
    bool AutoBalance() const { return numbers[8] != 0; }
    bool KillChains() const { return numbers[9] != 0; }
    int32_t TournamentId() const { return numbers[10]; }
};

// Reads the text that came from the network: each number an optional sign and decimal digits within 32 bits,
// the trailing text at most kMaxTextLength characters. False (logged, out unchanged) for anything else.
bool ParseRoomSettings(std::string_view text, SRoomSettings& out);
// The text as a host publishes it; a trailing text past kMaxTextLength is cut.
std::string FormatRoomSettings(const SRoomSettings& settings);

// A lobby member's text "%d|%d": the member's XP and evolve count. False (out unchanged) for anything else.
bool ParsePlayerLine(std::string_view text, int32_t& xp, int32_t& evolveCount);
std::string FormatPlayerLine(int32_t xp, int32_t evolveCount);

// The member levels a room line's trailing text lists, joined by "^", at most `limit` of them: reading stops
// at the first entry that is no number, and the entries past the limit are not read.
std::vector<int32_t> ReadMemberLevels(std::string_view text, size_t limit);

// A room's display name without its hidden part: up to its last "|", the whole name without one.
std::string_view VisibleRoomName(std::string_view name);
