#pragma once

#include "Multiplayer/CMatchWebResults.h"

#include <string_view>
#include <vector>

// Readers of the match web services' reply texts: fields at '|', parts of a field at '^', prize rows at '#'
// and their values at ';'. Each reader checks the fields it reads are there before it reads them.
namespace match_web {

// The reply's fields; the empty text after a final '|' is not a field.
std::vector<std::string_view> SplitFields(std::string_view text, char separator);
// The leading decimal number of a field (0 when there is none or it does not fit 32 bits).
int32_t ReadNumber(std::string_view field);

// Own ranking and a leaderboard page (reply 612). False, nothing changed, when field 0 is neither "y" nor
// "n".
bool ReadOwnRanking(std::string_view text, bool inTournament, OwnRanking& ranking,
                    std::vector<LeaderboardEntry>& entries);
// Leaderboard entries of eight fields each from field `first` on; fields left over are logged and ignored.
std::vector<LeaderboardEntry> ReadLeaderboard(const std::vector<std::string_view>& fields, size_t first);
// Another player's statistics (reply 614); "n" leaves them as they are.
void ReadPlayerStats(std::string_view text, PlayerStats& stats);
// The tournament list (reply 670); "n" gives none.
std::vector<Tournament> ReadTournaments(std::string_view text);
// The tournament matches (reply 671); "n" gives none.
std::vector<TournamentMatch> ReadTournamentMatches(std::string_view text);

} // namespace match_web
