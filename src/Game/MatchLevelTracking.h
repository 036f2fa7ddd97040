#pragma once

#include <cstdint>

class CLevelCatalogue;
class GameMpManager;

namespace bkot {
class TrackingManager;
}

// The level report of a match (event 28199), sent with an action code while the match's level plays: the
// connection code (the one the menus reported, else 28352 on the local network, 28349 for a tournament and
// 28350 for another online match), the connection role the menus reported, the map and mode codes, the time
// limit, score limit and most players, 28369, the local player's match points in a tournament (else 0), the
// action, the match's elapsed time in whole seconds, the local player's score and match points. For any action
// but the match's begin (28309) and the pause (28316) event 32226 follows with the player's place in the ranking
// by score (1 the best, 0 outside it), the scores of the two teams and the match points.
class MatchLevelTracking {
public:
    static constexpr int32_t kLevelReportEvent = 28199;
    static constexpr int32_t kMatchFiguresEvent = 32226;
    static constexpr int32_t kMatchBeginAction = 28309;
    static constexpr int32_t kPauseAction = 28316;

    static void Send(bkot::TrackingManager& tracker, const GameMpManager& session, const CLevelCatalogue* catalogue,
                     int32_t action, bool tournament);
    // The connection code of the report: the one the menus reported unless none (-1) was.
    static int32_t ConnectionCode(const GameMpManager& session, bool tournament);
};
