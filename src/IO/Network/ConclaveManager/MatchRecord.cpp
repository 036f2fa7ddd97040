/*
 * Converts a match record to and from a text of fields separated by "|", with "^" between the
 * values of one player. Both directions walk the same member tables, so the stored order is
 * defined once. The game mode is among the leading fields and decides what follows: whether two
 * team scores come next, and how many values each player has.
 */
#include "IO/Network/ConclaveManager/MatchRecord.h"

#include "IO/Network/ConclaveManager/RecordText.h"

#include "Multiplayer/GameMpManager.h"

#include <array>

namespace match_record {
namespace {

using record_text::At;
using record_text::IntAt;

// The seventeen leading fields in their stored order; the name is field 8 (index 7).
constexpr size_t kNameField = 7;
// Reordering this table changes the meaning of records already stored. The name is left out
// because it is not a number; FieldOf makes room for it.
constexpr std::array<int32_t MH_Match::*, 16> kNumberFields{
    &MH_Match::levelIndex, &MH_Match::gameMode, &MH_Match::timeLimit, &MH_Match::scoreLimit, &MH_Match::result,
    &MH_Match::matchReward, &MH_Match::coinBalance,
    // then the best player's name, then its counters in the stored order
    &MH_Match::c1, &MH_Match::c3, &MH_Match::c4, &MH_Match::c2, &MH_Match::c5, &MH_Match::c6, &MH_Match::c7,
    &MH_Match::c8, &MH_Match::c9};
constexpr size_t kLeadingFields = kNumberFields.size() + 1;

// A player's values after its name: five, or seven in game mode 7.
constexpr std::array<int32_t MH_Player::*, 6> kPlayerValues{&MH_Player::value2, &MH_Player::value3, &MH_Player::value4,
                                                            &MH_Player::value5, &MH_Player::value6, &MH_Player::value7};

// The count includes value1, which is handled apart because it is not an int32_t. The loops over
// kPlayerValues therefore stop one earlier: four entries for a count of 5, six for 7.
size_t PlayerValueCount(int32_t mode) {
    return mode == kMode7 ? 7 : 5;
}

// Maps an index in kNumberFields to its field by stepping over the name: 6 stays 6, while 7
// becomes 8.
size_t FieldOf(size_t number) {
    return number < kNameField ? number : number + 1;
}

// In game mode 1 a player "abc" with the values 1, 200, 50, 3 and 2 becomes "abc^1^200^50^3^2".
std::string PlayerText(const MH_Player& player, int32_t mode) {
    std::string text = record_text::SafeName(player.name) + '^' + std::to_string(player.value1);
    for (size_t i = 0; i + 1 < PlayerValueCount(mode); ++i) {
        text += '^' + std::to_string(player.*kPlayerValues[i]);
    }
    return text;
}

MH_Player ReadPlayer(std::string_view field, int32_t mode) {
    const std::vector<std::string_view> items = record_text::Split(field, '^', 1 + PlayerValueCount(mode));
    MH_Player player;
    player.name = std::string(At(items, 0).substr(0, kNameLimit));
    // Only the low 8 bits are kept: 258 would read as 2.
    player.value1 = static_cast<uint8_t>(IntAt(items, 1));
    for (size_t i = 0; i + 1 < PlayerValueCount(mode); ++i) {
        player.*kPlayerValues[i] = IntAt(items, 2 + i);
    }
    return player;
}

} // namespace

bool IsTeamMode(int32_t mode) {
    return GameMpManager::IsTeamGameModeId(mode);
}

std::string Write(const MH_Match& match) {
    std::array<std::string, kLeadingFields> fields;
    for (size_t i = 0; i < kNumberFields.size(); ++i) {
        fields[FieldOf(i)] = std::to_string(match.*kNumberFields[i]);
    }
    fields[kNameField] = record_text::SafeName(match.bestPlayerName);
    std::string text = fields[0];
    for (size_t i = 1; i < fields.size(); ++i) {
        text += '|' + fields[i];
    }
    if (IsTeamMode(match.gameMode)) {
        text += '|' + std::to_string(match.firstTeamScore) + '|' + std::to_string(match.secondTeamScore);
    }
    for (const MH_Player& player : match.players) {
        text += '|' + PlayerText(player, match.gameMode);
    }
    return record_text::Limited(std::move(text), kTextLimit);
}

MH_Match Read(std::string_view text) {
    // Room for 17 leading fields, two team scores and twelve players, 31 in all.
    const std::vector<std::string_view> fields = record_text::Split(text, '|', kLeadingFields + 2 + kMaxPlayers);
    MH_Match match;
    for (size_t i = 0; i < kNumberFields.size(); ++i) {
        match.*kNumberFields[i] = IntAt(fields, FieldOf(i));
    }
    match.bestPlayerName = std::string(At(fields, kNameField).substr(0, kNameLimit));
    size_t next = kLeadingFields;
    // The mode was filled by the loop above, so it can already decide where the players start:
    // field 19 with team scores, field 17 without.
    if (IsTeamMode(match.gameMode)) {
        match.firstTeamScore = IntAt(fields, next);
        match.secondTeamScore = IntAt(fields, next + 1);
        next += 2;
    }
    // Without team scores the split bound leaves room for 14 fields here, so the player limit is
    // checked as well.
    for (; next < fields.size() && match.players.size() < kMaxPlayers; ++next) {
        match.players.push_back(ReadPlayer(fields[next], match.gameMode));
    }
    return match;
}

} // namespace match_record
