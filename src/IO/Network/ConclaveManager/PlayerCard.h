#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A player's card (key "key1_01", public): when and how long the player played, the matches played,
// a counter, and how often each level and game mode was played, with the per-weapon and per-perk totals
// of every match. The own card's matches-played count is the number of the next match record.
struct PlayerCard {
    static constexpr size_t kModeCount = 8;
    static constexpr size_t kPerkCount = 16; // index 0 not used: perk ids 1 to 15

    int64_t firstPlayTime = 0; // seconds since 1970
    int64_t lastPlayTime = 0;  // seconds since 1970
    int32_t secondsPlayed = 0;
    int32_t matchesPlayed = 0;
    int32_t counter = 0;
    std::vector<int32_t> levelCounts;
    std::vector<int32_t> modeCounts;
    std::vector<int32_t> weaponTotals;
    std::vector<int32_t> perkTotals;
};

namespace card_record {

constexpr size_t kTextLimit = 779;
constexpr size_t kListLimit = 199;
constexpr size_t kModeListLimit = 119;
// A list field holds at most 199 characters, so at most 100 items: longer lists are cut there.
constexpr size_t kMaxListItems = 100;

// The sizes the card's lists have at least: levels of the catalogue, game modes, weapons, perks.
struct CardSizes {
    size_t levels = 0;
    size_t weapons = 0;
};

// What the game adds to the card when it is written after a match.
struct CardUpdate {
    int64_t now = 0;
    int32_t counterIncrement = 0;
    int32_t currentLevel = -1;
    int32_t currentMode = -1;
    // This match's totals, added to the printed totals (not stored in the card).
    std::vector<int32_t> matchWeaponTotals;
    std::vector<int32_t> matchPerkTotals;
};

// Adds the time played since the last play and one play of the current level and mode to the card,
// then prints it; the counter and the totals are printed with the increment and the match's totals.
std::string Write(PlayerCard& card, const CardUpdate& update);
// The card of a text: times back to seconds, each list max(items, expected size) zero-filled entries.
PlayerCard Read(std::string_view text, const CardSizes& sizes);
// Matches, counter and lists back to zero (the lists at their expected sizes); the times stay.
void MakeEmpty(PlayerCard& card, const CardSizes& sizes);
// One more match played, held within the int32 range.
void CountMatch(PlayerCard& card);

} // namespace card_record
