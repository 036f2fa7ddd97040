#pragma once

#include <cstdint>

class GameMpManager;

// The tracking of a finished match, sent by its results screen: event 28200 with the room kind, the connection
// code, the map and mode codes, the time limit, score limit and most players, the result code (28367 won, 28368
// lost), the tournament rank, the match time in seconds and the player's match points; then event 32226 with the
// player's place in the ranking (1 the best), kills, deaths, score and match points. Only the maps that have a
// code are tracked.
void TrackMatchEnd(const GameMpManager& session, bool won, int32_t roomKind, int32_t tournamentRank);

// The tracking code of a map by the string id of its name; -1 for a map without one.
int32_t MatchEndMapCode(int32_t mapNameId);
// The player's place in the match's ranking by score: 1 for the best, 0 for a player outside it.
int32_t MatchRankingPlace(const GameMpManager& session, int32_t playerId);
