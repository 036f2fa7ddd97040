/*
 * Prints a player card as nine fields, five numbers and then four lists, and reads it back. Write
 * first brings the card's times and its level and mode counts up to date, so each call counts
 * another play. The counter and the weapon and perk totals are different: their increments go only
 * into the printed text and the card in memory keeps its old values. CountMatch is a separate
 * step, and Write prints the matches played as it finds them.
 */
#include "IO/Network/ConclaveManager/PlayerCard.h"

#include "IO/Network/ConclaveManager/RecordText.h"

#include <algorithm>
#include <array>
#include <limits>

namespace card_record {
namespace {

constexpr size_t kFieldCount = 9;

// The card's lists in their field order: member, longest text, expected size.
struct ListField {
    std::vector<int32_t> PlayerCard::*member;
    size_t limit;
    size_t (*expected)(const CardSizes&);
};
// Entry i is field 5 + i of the text, and Write fills its array of printed lists in this same
// order. All three have to change together.
constexpr std::array<ListField, 4> kListFields{{
    {&PlayerCard::levelCounts, kListLimit, [](const CardSizes& sizes) { return sizes.levels; }},
    {&PlayerCard::modeCounts, kModeListLimit, [](const CardSizes&) { return PlayerCard::kModeCount; }},
    {&PlayerCard::weaponTotals, kListLimit, [](const CardSizes& sizes) { return sizes.weapons; }},
    {&PlayerCard::perkTotals, kListLimit, [](const CardSizes&) { return PlayerCard::kPerkCount; }},
}};

// Sums of stored values (which another device wrote) stay in the int32 range.
int32_t Sum(int64_t a, int64_t b) {
    // The operands are 64 bits wide, so two int32 values are added without overflow before the
    // result is clamped.
    return static_cast<int32_t>(
        std::clamp<int64_t>(a + b, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::vector<int32_t> ReadList(std::string_view field, size_t expected) {
    const std::vector<std::string_view> items = record_text::SplitList(field, '^', std::max(expected, kMaxListItems));
    // Short lists are padded and longer ones kept: "3^5" with four expected entries gives {3, 5,
    // 0, 0}.
    std::vector<int32_t> values(std::max(items.size(), expected), 0);
    for (size_t i = 0; i < items.size(); ++i) {
        values[i] = record_text::ToInt(items[i]);
    }
    return values;
}

std::vector<int32_t> Added(std::vector<int32_t> values, const std::vector<int32_t>& more) {
    // Works on its own copy, so the card's totals are untouched. The result keeps the length of
    // the first list; surplus entries of the second are ignored.
    for (size_t i = 0; i < values.size() && i < more.size(); ++i) {
        values[i] = Sum(values[i], more[i]);
    }
    return values;
}

void CountOnce(std::vector<int32_t>& counts, int32_t index) {
    // An index of -1, the default in CardUpdate, counts nothing.
    if (index >= 0 && static_cast<size_t>(index) < counts.size()) {
        int32_t& count = counts[static_cast<size_t>(index)];
        count = Sum(count, 1);
    }
}

int32_t Minutes(int64_t seconds) {
    // Rounds down to whole minutes, so a time read back can be up to 59 seconds earlier than the
    // one written.
    return static_cast<int32_t>(seconds / 60);
}

} // namespace

std::string Write(PlayerCard& card, const CardUpdate& update) {
    // Needs the previous lastPlayTime, so it comes before the next line. From 1000 to 1600 it adds
    // 600 seconds; a clock that was set back adds none.
    card.secondsPlayed = Sum(card.secondsPlayed, std::max<int64_t>(update.now - card.lastPlayTime, 0));
    card.lastPlayTime = update.now;
    CountOnce(card.levelCounts, update.currentLevel);
    CountOnce(card.modeCounts, update.currentMode);

    const std::array<std::vector<int32_t>, 4> printed = {card.levelCounts, card.modeCounts,
                                                         Added(card.weaponTotals, update.matchWeaponTotals),
                                                         Added(card.perkTotals, update.matchPerkTotals)};
    std::string text = std::to_string(Minutes(card.firstPlayTime)) + '|' + std::to_string(Minutes(card.lastPlayTime)) +
                       '|' + std::to_string(card.secondsPlayed) + '|' + std::to_string(card.matchesPlayed) + '|' +
                       std::to_string(Sum(card.counter, update.counterIncrement));
    for (size_t i = 0; i < kListFields.size(); ++i) {
        std::string list;
        record_text::AppendJoined(list, printed[i], '^');
        text += '|' + record_text::Limited(std::move(list), kListFields[i].limit);
    }
    // The parts add up to exactly this limit: five numbers of at most 11 characters (55), eight
    // separators, three lists of 199 and one of 119 make 779.
    return record_text::Limited(std::move(text), kTextLimit);
}

PlayerCard Read(std::string_view text, const CardSizes& sizes) {
    const std::vector<std::string_view> fields = record_text::Split(text, '|', kFieldCount);
    PlayerCard card;
    // Widened before multiplying: from 35791395 minutes on, the product no longer fits an int32.
    card.firstPlayTime = int64_t{record_text::IntAt(fields, 0)} * 60;
    card.lastPlayTime = int64_t{record_text::IntAt(fields, 1)} * 60;
    card.secondsPlayed = record_text::IntAt(fields, 2);
    card.matchesPlayed = record_text::IntAt(fields, 3);
    card.counter = record_text::IntAt(fields, 4);
    for (size_t i = 0; i < kListFields.size(); ++i) {
        card.*kListFields[i].member = ReadList(record_text::At(fields, 5 + i), kListFields[i].expected(sizes));
    }
    return card;
}

void MakeEmpty(PlayerCard& card, const CardSizes& sizes) {
    card.matchesPlayed = 0;
    card.counter = 0;
    for (const ListField& list : kListFields) {
        card.*list.member = std::vector<int32_t>(list.expected(sizes), 0);
    }
}

void CountMatch(PlayerCard& card) {
    card.matchesPlayed = Sum(card.matchesPlayed, 1);
}

} // namespace card_record
