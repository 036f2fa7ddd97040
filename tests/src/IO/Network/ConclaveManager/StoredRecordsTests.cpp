/*
 * Pins the stored text of player cards and matches, and the way card numbers are shown. Both
 * records put bars between fields and carets between list items, and their readers must turn
 * short, huge or malformed text into a record of bounded size. Writing a card also updates it:
 * some sums are kept in the card and others only printed. A match is written and read back without
 * such changes to the source. The display functions turn seconds, times and count lists into a
 * duration, a date or a text id.
 */
#include "IO/Network/ConclaveManager/CQuorra.h"
#include "IO/Network/ConclaveManager/CardDisplay.h"
#include "IO/Network/ConclaveManager/MatchRecord.h"
#include "IO/Network/ConclaveManager/PlayerCard.h"
#include "IO/Network/ConclaveManager/RecordText.h"

#include "Menu/CMenuManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

size_t FieldCount(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '|')) + 1;
}

TEST(PlayerCardTest, ListsReadAsAtLeastTheirExpectedSizes) {
    // The two times are stored in minutes and held in seconds, 2 as 120 and 11 as 660, while the
    // play time is stored in seconds. The pair {3, 2} gives the expected numbers of levels and
    // weapons; short or empty lists are filled with zeros, to 8 modes and 16 perks.
    const PlayerCard card = card_record::Read("2|11|90|4|3|1^2||7||", {3, 2});
    EXPECT_EQ(card.firstPlayTime, 120);
    EXPECT_EQ(card.lastPlayTime, 660);
    EXPECT_EQ(card.secondsPlayed, 90);
    EXPECT_EQ(card.matchesPlayed, 4);
    EXPECT_EQ(card.counter, 3);
    EXPECT_EQ(card.levelCounts, (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(card.modeCounts, std::vector<int32_t>(8, 0));
    EXPECT_EQ(card.weaponTotals, (std::vector<int32_t>{7, 0}));
    EXPECT_EQ(card.perkTotals, std::vector<int32_t>(16, 0));
    // More items than expected are kept.
    EXPECT_EQ(card_record::Read("0|0|0|0|0|1^2^3^4", {3, 0}).levelCounts, (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST(PlayerCardTest, WritingAddsThePlayAndPrintsTheMatchTotalsWithoutKeepingThem) {
    PlayerCard card = card_record::Read("2|10|30|4|2|1^2^0|0^0^0^0^0^0^0^0|5^0|", {3, 2});
    card_record::CardUpdate update;
    update.now = 660;
    update.counterIncrement = 1;
    update.currentLevel = 2;
    update.currentMode = 1;
    update.matchWeaponTotals = {1, 2};
    update.matchPerkTotals = {0, 3};
    // The play time gains the seconds since the last play: 660 - 600 = 60, so 30 becomes 90. Level
    // 2 and mode 1 each gain one, the counter prints as 2 + 1, and the weapons as 5 + 1 and 0 + 2.
    // The matches stay 4, as CountMatch raises them separately.
    const std::string expected = "2|11|90|4|3|1^2^1|0^1^0^0^0^0^0^0|6^2|0^3^0^0^0^0^0^0^0^0^0^0^0^0^0^0";
    EXPECT_EQ(card_record::Write(card, update), expected);
    EXPECT_EQ(card.counter, 2) << "the counter is printed with the increment, not stored";
    EXPECT_EQ(card.weaponTotals, (std::vector<int32_t>{5, 0}));
    // A second write at the same time prints the same stored totals plus the match's again; the level and
    // mode are counted once more.
    EXPECT_EQ(card_record::Write(card, update),
              "2|11|90|4|3|1^2^2|0^2^0^0^0^0^0^0|6^2|0^3^0^0^0^0^0^0^0^0^0^0^0^0^0^0");
    // A level or mode outside the card counts nothing.
    update.currentLevel = 3;
    update.currentMode = -1;
    card_record::Write(card, update);
    EXPECT_EQ(card.levelCounts, (std::vector<int32_t>{1, 2, 2}));

    card_record::MakeEmpty(card, {3, 2});
    EXPECT_EQ(card.matchesPlayed, 0);
    EXPECT_EQ(card.lastPlayTime, 660) << "the times stay";
    EXPECT_EQ(card.levelCounts, std::vector<int32_t>(3, 0));
    EXPECT_EQ(card.perkTotals, std::vector<int32_t>(16, 0));
}

TEST(PlayerCardTest, HostileCardsAreBounded) {
    const std::string hats(10000, '^');
    const std::string huge(1 << 20, '9');
    for (const std::string& text :
         {hats, "1|2|" + hats + "|" + hats, "|||||" + hats + "|" + hats + "|" + hats + "|" + hats,
          huge + "|" + huge + "|" + huge + "|" + huge + "|" + huge + "|" + huge, std::string("7"),
          std::string("-99999999999|x|||||||||||||")}) {
        SCOPED_TRACE(text.substr(0, 40));
        const PlayerCard card = card_record::Read(text, {3, 2});
        EXPECT_GE(card.levelCounts.size(), 3u);
        EXPECT_LE(card.levelCounts.size(), card_record::kMaxListItems);
        EXPECT_LE(card.modeCounts.size(), card_record::kMaxListItems);
        EXPECT_LE(card.perkTotals.size(), card_record::kMaxListItems);
        EXPECT_GE(card.perkTotals.size(), 16u);
    }
    // Stored values at the int32 ends add without overflowing (the sanitizer would report it).
    PlayerCard card =
        card_record::Read("0|-2147483648|2147483647|2147483647|2147483647|2147483647|2147483647|2147483647", {1, 1});
    // The last play of -2147483648 minutes is far below int32 once in seconds, so the difference
    // to now needs 64 bits, and the play time is held at the int32 maximum. The new time is
    // 4000000000 / 60, cut to 66666666 minutes.
    card_record::CardUpdate update{4'000'000'000, 5, 0, 0, {9}, {}};
    EXPECT_EQ(card_record::Write(card, update), "0|66666666|2147483647|2147483647|2147483647|2147483647|"
                                                "2147483647^0^0^0^0^0^0^0|2147483647|0^0^0^0^0^0^0^0^0^0^0^0^0^0^0^0");
    card_record::CountMatch(card);
    EXPECT_EQ(card.matchesPlayed, 2147483647);
}

MH_Match TeamMatch() {
    MH_Match match;
    match.levelIndex = 3;
    match.gameMode = 1;
    match.timeLimit = 10;
    match.scoreLimit = 50;
    match.result = 1;
    match.matchReward = 40;
    match.coinBalance = 900;
    match.bestPlayerName = "al";
    // The numbers 1 to 9 make the stored order visible: 1 3 4 2 5 6 7 8 9, with c3 and c4 before
    // c2.
    match.c1 = 1, match.c2 = 2, match.c3 = 3, match.c4 = 4, match.c5 = 5;
    match.c6 = 6, match.c7 = 7, match.c8 = 8, match.c9 = 9;
    match.firstTeamScore = 12;
    match.secondTeamScore = 8;
    match.players = {{"al", 2, 7, 30, 4, 1, 0, 0}, {"bo", 1, 5, 10, 2, 0, 0, 0}};
    return match;
}

void ExpectSameMatch(const MH_Match& a, const MH_Match& b) {
    // Comparing texts covers only what is written; a value6 that differs in mode 1 would not be
    // noticed.
    EXPECT_EQ(match_record::Write(a), match_record::Write(b));
    EXPECT_EQ(a.players.size(), b.players.size());
}

TEST(MatchRecordTest, ATeamMatchWithTwoPlayersHasTwentyOneFieldsAndReadsBack) {
    const std::string text = match_record::Write(TeamMatch());
    // Eight leading fields, the nine c values, two team scores and two players make 21.
    EXPECT_EQ(text, "3|1|10|50|1|40|900|al|1|3|4|2|5|6|7|8|9|12|8|al^2^7^30^4^1|bo^1^5^10^2^0");
    EXPECT_EQ(FieldCount(text), 21u);
    const MH_Match read = match_record::Read(text);
    EXPECT_EQ(read.c2, 2);
    EXPECT_EQ(read.c3, 3);
    EXPECT_EQ(read.secondTeamScore, 8);
    ASSERT_EQ(read.players.size(), 2u);
    EXPECT_EQ(read.players[1].name, "bo");
    EXPECT_EQ(read.players[0].value5, 1);
    ExpectSameMatch(read, TeamMatch());

    // Free-for-all: no team scores, players from field 18; mode 7: seven values each.
    for (const int32_t mode : {0, 7}) {
        SCOPED_TRACE(mode);
        MH_Match match = TeamMatch();
        match.gameMode = mode;
        match.firstTeamScore = match.secondTeamScore = 0;
        match.players[0].value6 = mode;
        // The 11 is set in both modes but stored in mode 7 alone, so in mode 0 it reads back as 0.
        match.players[0].value7 = 11;
        const std::string solo = match_record::Write(match);
        EXPECT_EQ(FieldCount(solo), 19u);
        const MH_Match back = match_record::Read(solo);
        ASSERT_EQ(back.players.size(), 2u);
        EXPECT_EQ(back.players[0].value6, mode == 7 ? 7 : 0);
        EXPECT_EQ(back.players[0].value7, mode == 7 ? 11 : 0);
    }
}

TEST(MatchRecordTest, NamesCannotForgeFields) {
    MH_Match match = TeamMatch();
    match.bestPlayerName = "a|b^c";
    // Bars, carets and hash signs in names are written as underscores. Left in, the bar in the
    // best player's name would add a field and push c1 and all that follows one place on.
    match.players[0].name = "a|b^c#d";
    const std::string text = match_record::Write(match);
    EXPECT_EQ(FieldCount(text), 21u);
    const MH_Match read = match_record::Read(text);
    EXPECT_EQ(read.bestPlayerName, "a_b_c");
    EXPECT_EQ(read.c1, 1);
    ASSERT_EQ(read.players.size(), 2u);
    EXPECT_EQ(read.players[0].name, "a_b_c_d");
    EXPECT_EQ(read.players[0].value2, 7);
    EXPECT_EQ(read.players[1].name, "bo");
}

TEST(MatchRecordTest, HostileMatchesAreBounded) {
    // Mode 0 has no team scores, so the players start right after these 17 fields.
    std::string manyPlayers = "0|0|0|0|0|0|0|x|1|1|1|1|1|1|1|1|1";
    for (int i = 0; i < 9999; ++i) {
        manyPlayers += "|p^1^2^3^4^5";
    }
    EXPECT_EQ(match_record::Read(manyPlayers).players.size(), match_record::kMaxPlayers);

    const std::string hugeName(1 << 20, 'n');
    // Mode 1 needs the two team scores before the player. The player's 300 is read as 300 - 256 =
    // 44.
    const MH_Match named = match_record::Read("0|1|0|0|0|0|0|" + hugeName + "|1|2|3|4|5|6|7|8|9|1|2|" + hugeName +
                                              "^300^" + std::string(10000, '^'));
    EXPECT_EQ(named.bestPlayerName.size(), match_record::kNameLimit);
    ASSERT_EQ(named.players.size(), 1u);
    EXPECT_EQ(named.players[0].name.size(), match_record::kNameLimit);
    EXPECT_EQ(named.players[0].value1, 300 & 0xFF) << "the first value keeps 8 bits";

    const MH_Match missing = match_record::Read("4|1");
    EXPECT_EQ(missing.levelIndex, 4);
    EXPECT_EQ(missing.gameMode, 1);
    EXPECT_EQ(missing.c9, 0);
    EXPECT_TRUE(missing.players.empty());
}

std::string Formats(int32_t id) {
    switch (id) {
    case card_display::kMinutesSecondsString:
        return "%d:%02d";
    case card_display::kHoursMinutesString:
        return "%dh %02dm";
    case card_display::kDaysHoursString:
        // Given to printf, %n and %s would take arguments that are not there, and %n would write
        // through one. The expected text has both copied as plain characters.
        return "%dd %dh %n%s";
    default:
        return "?";
    }
}

TEST(CardDisplayTest, DurationsPickTheirStringByLength) {
    struct Case {
        int32_t seconds;
        const char* text;
    };
    // The form changes at 3600 seconds. 90061 is 86400 + 3600 + 61, one day and one hour; the 61
    // seconds left over are dropped.
    for (const Case& c : {Case{3599, "59:59"}, Case{0, "0:00"}, Case{3600, "1h 00m"}, Case{86399, "23h 59m"},
                          Case{90061, "1d 1h %n%s"}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(card_display::DurationText(c.seconds, &Formats), c.text);
    }
    // Without a running game the string table is empty: an empty text, no crash.
    EXPECT_STREQ(card_display::FormatDuration(3599), "");
}

TEST(CardDisplayTest, DatesFollowTheLanguageOrder) {
    // Midday UTC, so every time zone within eleven hours shows the same day.
    const time_t time = 1699964000; // 2023-11-14 12:13 UTC
    struct Case {
        int32_t language;
        const char* date;
    };
    // Languages 1 and 3 put the day first with slashes, 2 and 9 with dots, and 5 and 7 start with
    // the year; the unknown 42 gets the order of language 0.
    for (const Case& c :
         {Case{0, "11/14/2023"}, Case{1, "14/11/2023"}, Case{3, "14/11/2023"}, Case{2, "14.11.2023"},
          Case{9, "14.11.2023"}, Case{5, "2023.11.14"}, Case{7, "2023.11.14"}, Case{42, "11/14/2023"}}) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(card_display::DateText(time, c.language), c.date);
    }
    EXPECT_STREQ(card_display::FormatDate(time), "11/14/2023");
    // The storage handler's copy shares the same text.
    const char* shared = card_display::FormatDate(0);
    // On char pointers EXPECT_EQ compares addresses, so both functions must return the same
    // buffer. This call also overwrites what the first one gave: shared pointed at the date of
    // time 0 and now reads 11/14/2023. Copy a result that has to outlast the next call.
    EXPECT_EQ(CQuorra().FormatDate(time), shared);
    EXPECT_STREQ(shared, "11/14/2023");
}

TEST(CardDisplayTest, FavouritesTakeTheFirstLargest) {
    const std::vector<int32_t> names = {10, 11, 12};
    EXPECT_EQ(card_display::GetFavouriteWeaponTextId({0, 5, 5}, names), 11);
    EXPECT_EQ(card_display::GetFavouriteWeaponTextId({0, 0, 0}, names), card_display::kNoFavouriteWeaponText);
    EXPECT_EQ(card_display::GetFavouriteWeaponTextId({}, names), card_display::kNoFavouriteWeaponText);
    EXPECT_EQ(card_display::GetFavouriteWeaponTextId({1, 2, 3, 99}, names), 12) << "only weapons of the list";

    std::vector<int32_t> perks(16, 0);
    perks[0] = 50; // not a perk
    perks[4] = 3;
    perks[9] = 7;
    perks[12] = 3;
    int32_t first = 0;
    int32_t second = 0;
    // Perk 9 leads with 7. Perks 4 and 12 tie at 3 and the earlier takes second place, so the ids
    // are 700 + 9 and 700 + 4. Entry 0 is skipped in spite of its 50.
    card_display::GetFavouritePerkTextIds(
        perks, [](int32_t id) { return 700 + id; }, first, second);
    EXPECT_EQ(first, 709);
    EXPECT_EQ(second, 704);
    std::vector<int32_t> one(16, 0);
    one[15] = 1;
    card_display::GetFavouritePerkTextIds(
        one, [](int32_t id) { return 700 + id; }, first, second);
    EXPECT_EQ(first, 715);
    EXPECT_EQ(second, card_display::kNoFavouritePerkText);
    // Here first still holds 715 from the call before, so this also checks that it is overwritten
    // when there is no perk.
    card_display::GetFavouritePerkTextIds(
        {}, [](int32_t id) { return 700 + id; }, first, second);
    EXPECT_EQ(first, card_display::kNoFavouritePerkText);

    EXPECT_EQ(card_display::GetFavouriteModeTextId({0, 3, 1, 3, 0, 0, 0, 0}), CMenuManager::GetGameModeStringId(1));
    EXPECT_EQ(card_display::GetFavouriteLevelIndex({4, 9}, 0), 0) << "no catalogue: no level is open";
    EXPECT_EQ(card_display::GetFavouriteLevelNameId({4, 9}), -1);
}

} // namespace
