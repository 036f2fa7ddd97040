/*
 * Turns delimited text replies into rankings, leaderboards, statistics and tournaments.
 * SplitFields cuts a reply at '|', and tournament records are cut again at '^', their prize tables
 * at '#' and ';'. ReadNumber converts the pieces and yields 0 for anything unreadable, so a bad
 * number never stops a reader. The split pieces are views into the reply, which must outlive them,
 * while the texts that go into the results are assigned from them. A first field of "n" means
 * there is nothing to report, though a ranking reply may still carry leaderboard entries behind
 * it.
 */
#include "Multiplayer/MatchWebReplies.h"

#include "bkf/DebugOutput.h"

#include <charconv>

namespace match_web {

namespace {

// One entry is an id, a name, values from offset 2 and extras from offset 6.
constexpr size_t kLeaderboardEntryFields = 8;
// Own statistics are fields 3 to 20 of reply 612, without field 15; the entries follow from field 21.
constexpr size_t kFirstStatisticField = 3;
constexpr size_t kSkippedStatisticField = 15;
constexpr size_t kLastStatisticField = 20;
constexpr size_t kEntriesAfterStatistics = 21;
constexpr size_t kTextFieldA = 16;
constexpr size_t kTextFieldB = 18;
// A tournament's parts: id, name, (unused), end time, text, two values, prizes, then key and value pairs.
constexpr size_t kTournamentFixedParts = 8;
constexpr size_t kTournamentMatchParts = 5;

// An empty reply is treated like an explicit "n".
bool IsNothing(const std::vector<std::string_view>& fields) {
    return fields.empty() || fields[0] == "n";
}

// A part that is not there reads as empty text, and so as 0 through ReadNumber.
std::string_view PartOr(const std::vector<std::string_view>& parts, size_t index) {
    return index < parts.size() ? parts[index] : std::string_view();
}

// The text "1;50;0;3#2;10" gives the rows 1, 50, 0, 3 and 2, 10, 0, 0. Values after the fourth are
// ignored.
std::vector<std::array<int32_t, 4>> ReadPrizes(std::string_view table) {
    std::vector<std::array<int32_t, 4>> prizes;
    for (const std::string_view row : SplitFields(table, '#')) {
        const std::vector<std::string_view> values = SplitFields(row, ';');
        std::array<int32_t, 4> prize{};
        for (size_t i = 0; i < prize.size(); ++i) {
            prize[i] = ReadNumber(PartOr(values, i));
        }
        prizes.push_back(prize);
    }
    return prizes;
}

} // namespace

// Empty fields in the middle are kept, but a separator at the very end adds none: "a||b|" gives
// "a", "" and "b". Empty text gives no fields at all, so callers must check the count before they
// index.
std::vector<std::string_view> SplitFields(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            fields.push_back(text.substr(start));
            break;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// std::from_chars accepts neither leading blanks nor a plus sign, so both are removed first.
// Reading stops at the first character that is no digit, so "12x" gives 12, while an empty or
// overflowing number gives 0.
int32_t ReadNumber(std::string_view field) {
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) {
        field.remove_prefix(1);
    }
    if (!field.empty() && field.front() == '+') {
        field.remove_prefix(1);
    }
    int32_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    (void)end;
    return error == std::errc() ? value : 0;
}

// Reads whole entries from field `first` to the end. With 17 fields available, two entries are
// read and the last field is only logged. A start beyond the end gives an empty list.
std::vector<LeaderboardEntry> ReadLeaderboard(const std::vector<std::string_view>& fields, size_t first) {
    std::vector<LeaderboardEntry> entries;
    if (first >= fields.size()) {
        return entries;
    }
    const size_t available = fields.size() - first;
    if (available % kLeaderboardEntryFields != 0) {
        bkf::Printf("Leaderboard reply: %zu fields, the last %zu are no whole entry", available,
                    available % kLeaderboardEntryFields);
    }
    const size_t count = available / kLeaderboardEntryFields;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = first + i * kLeaderboardEntryFields;
        LeaderboardEntry entry;
        entry.id = ReadNumber(fields[at]);
        entry.name.assign(fields[at + 1]);
        for (size_t v = 0; v < entry.values.size(); ++v) {
            entry.values[v] = ReadNumber(fields[at + 2 + v]);
        }
        for (size_t v = 0; v < entry.extra.size(); ++v) {
            entry.extra[v] = ReadNumber(fields[at + 6 + v]);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// False means the first field was neither "y" nor "n", and then neither output is touched. Every
// other path replaces `entries`, even with an empty list. `inTournament` decides whether the rank
// goes to tournamentRank or to rank, and only the latter brings statistics along.
bool ReadOwnRanking(std::string_view text, bool inTournament, OwnRanking& ranking,
                    std::vector<LeaderboardEntry>& entries) {
    const std::vector<std::string_view> fields = SplitFields(text, '|');
    const std::string_view answer = PartOr(fields, 0);
    // No rank follows this answer, so the entries begin right after it and `ranking` keeps its old
    // values.
    if (answer == "n") {
        entries = ReadLeaderboard(fields, 1);
        return true;
    }
    if (answer != "y") {
        bkf::Printf("Ranking reply: first field is neither y nor n");
        return false;
    }
    const std::string_view rankField = PartOr(fields, 1);
    // The player has no rank: the reply is "y|n" with the entries from field 2. A tournament rank
    // read earlier stays as it was.
    if (rankField == "n" || fields.size() < 2) {
        if (!inTournament) {
            ranking.rank = kUnknown;
        }
        entries = ReadLeaderboard(fields, 2);
        return true;
    }
    const int32_t rank = ReadNumber(rankField);
    if (inTournament) {
        ranking.tournamentRank = rank;
    } else {
        ranking.rank = rank;
        // A negative rank clears the statistics, so that those of an earlier reply do not linger.
        if (rank < 0) {
            ranking.ResetStatistics();
        } else if (fields.size() <= kLastStatisticField) {
            bkf::Printf("Ranking reply: %zu fields, too few for the statistics", fields.size());
            ranking.ResetStatistics();
        } else {
            // Fields 3 to 20 without the skipped one and the two texts leave 15 numbers. Fields 3
            // to 14 fill indices 0 to 11, then 17, 19 and 20 fill 12 to 14, so `numbers` needs at
            // least 15 places.
            size_t number = 0;
            for (size_t field = kFirstStatisticField; field <= kLastStatisticField; ++field) {
                if (field == kSkippedStatisticField) {
                    continue;
                }
                if (field == kTextFieldA || field == kTextFieldB) {
                    ranking.texts[field == kTextFieldA ? 0 : 1].assign(fields[field]);
                    continue;
                }
                ranking.numbers[number++] = ReadNumber(fields[field]);
            }
        }
    }
    // The start is fixed at 21 whether or not the statistics were read; a shorter reply gives no
    // entries.
    entries = ReadLeaderboard(fields, kEntriesAfterStatistics);
    return true;
}

// All or nothing: "n" or too few fields leave `stats` unchanged, and surplus fields are ignored.
void ReadPlayerStats(std::string_view text, PlayerStats& stats) {
    const std::vector<std::string_view> fields = SplitFields(text, '|');
    if (IsNothing(fields)) {
        return;
    }
    if (fields.size() < stats.values.size()) {
        bkf::Printf("Player statistics reply: %zu fields of %zu", fields.size(), stats.values.size());
        return;
    }
    for (size_t i = 0; i < stats.values.size(); ++i) {
        stats.values[i] = ReadNumber(fields[i]);
    }
}

// A record that is too short is kept, with 0 or empty text for its absent parts.
std::vector<Tournament> ReadTournaments(std::string_view text) {
    std::vector<Tournament> tournaments;
    const std::vector<std::string_view> fields = SplitFields(text, '|');
    if (IsNothing(fields)) {
        return tournaments;
    }
    for (const std::string_view field : fields) {
        const std::vector<std::string_view> parts = SplitFields(field, '^');
        Tournament tournament;
        tournament.id = ReadNumber(PartOr(parts, 0));
        tournament.name.assign(PartOr(parts, 1));
        tournament.endTime = ReadNumber(PartOr(parts, 3));
        tournament.text.assign(PartOr(parts, 4));
        tournament.values = {ReadNumber(PartOr(parts, 5)), ReadNumber(PartOr(parts, 6))};
        tournament.prizes = ReadPrizes(PartOr(parts, 7));
        // Only whole pairs count: a key without its value is ignored.
        for (size_t at = kTournamentFixedParts; at + 1 < parts.size(); at += 2) {
            // An unknown key is ignored, and of a repeated key the last value stays.
            for (size_t key = 0; key < Tournament::kSettingKeys.size(); ++key) {
                if (parts[at] == Tournament::kSettingKeys[key]) {
                    tournament.settings[key] = ReadNumber(parts[at + 1]);
                }
            }
        }
        tournaments.push_back(std::move(tournament));
    }
    return tournaments;
}

std::vector<TournamentMatch> ReadTournamentMatches(std::string_view text) {
    std::vector<TournamentMatch> matches;
    const std::vector<std::string_view> fields = SplitFields(text, '|');
    if (IsNothing(fields)) {
        return matches;
    }
    for (const std::string_view field : fields) {
        const std::vector<std::string_view> parts = SplitFields(field, '^');
        // The parts are indexed directly below, so a short record is dropped here; the records
        // after it are still read.
        if (parts.size() < kTournamentMatchParts) {
            bkf::Printf("Tournament match reply: a record of %zu parts", parts.size());
            continue;
        }
        TournamentMatch match;
        for (size_t i = 0; i < match.numbers.size(); ++i) {
            match.numbers[i] = ReadNumber(parts[i]);
        }
        match.text.assign(parts[3]);
        match.value = ReadNumber(parts[4]);
        matches.push_back(std::move(match));
    }
    return matches;
}

} // namespace match_web
