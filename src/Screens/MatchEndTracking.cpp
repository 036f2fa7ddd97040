/*
 * Turns a finished match into two tracking events. TrackMatchEnd translates the map, mode,
 * connection and result into codes and sends nothing unless the tracker, the level catalogue and a
 * code for the map are all there. The player's figures come from the session's player list, and
 * the place from the session's ranking.
 */
#include "Screens/MatchEndTracking.h"

#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MpPlayer.h"
#include "Progress/CLevelCatalogue.h"

#include "bkot/TrackingManager.h"

#include <vector>

namespace {

constexpr int32_t kMatchEndEvent = 28200;
constexpr int32_t kMatchFiguresEvent = 32226;
constexpr int32_t kWonCode = 28367;
constexpr int32_t kLostCode = 28368;
// Connection codes: a local-network match, an online tournament match, another online match.
constexpr int32_t kLocalConnectionCode = 28352;
constexpr int32_t kTournamentConnectionCode = 28349;
constexpr int32_t kOnlineConnectionCode = 28350;
// Game modes 0 to 5 from this code on; other modes -1.
constexpr int32_t kFirstModeCode = 28355;
// Modes 0 to 5 give 28355 to 28360. One more would give 28361, which the map table already uses.
constexpr int32_t kCodedModes = 6;

struct SMapCode {
    int32_t nameId;
    int32_t code;
};
// The codes do not rise with the name ids, so they have to be looked up and cannot be computed
// from an offset.
constexpr SMapCode kMapCodes[] = {{902, 28363}, {907, 28361}, {908, 28365}, {909, 28362}, {910, 28364}, {913, 28366}};

int32_t ModeCode(int32_t mode) {
    return mode >= 0 && mode < kCodedModes ? kFirstModeCode + mode : -1;
}

} // namespace

// Searches by player id, not by index: in a ranking of players 4, 0, 2, player 2 gets place 3.
int32_t MatchRankingPlace(const GameMpManager& session, int32_t playerId) {
    const std::vector<TPlayerStat> ranking = session.RankPlayersByScore();
    for (size_t place = 0; place < ranking.size(); ++place) {
        if (ranking[place].playerId == playerId) {
            return static_cast<int32_t>(place) + 1;
        }
    }
    return 0;
}

int32_t MatchEndMapCode(int32_t mapNameId) {
    for (const SMapCode& map : kMapCodes) {
        if (map.nameId == mapNameId) {
            return map.code;
        }
    }
    return -1;
}

void TrackMatchEnd(const GameMpManager& session, bool won, int32_t roomKind, int32_t tournamentRank) {
    bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance();
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    const int32_t map = session.GetCurrentMap();
    // The map index is checked against the catalogue before its name is looked up with it.
    if (tracker == nullptr || catalogue == nullptr || map < 0 || map >= catalogue->GetLevelCount()) {
        return;
    }
    const int32_t mapCode = MatchEndMapCode(catalogue->GetLevelNameId(map));
    if (mapCode < 0) {
        return;
    }
    // A local match takes its code whatever the rank. Online, rank 5 gives 28349 and rank 0 gives
    // 28350.
    const int32_t connection = session.IsLocalConnection() ? kLocalConnectionCode
                               : tournamentRank > 0        ? kTournamentConnectionCode
                                                           : kOnlineConnectionCode;
    const int32_t me = session.GetMyPlayerId();
    const std::vector<MpPlayer>& players = session.GetPlayers();
    const MpPlayer* player =
        me >= 0 && static_cast<size_t>(me) < players.size() ? &players[static_cast<size_t>(me)] : nullptr;
    const int32_t points = player != nullptr ? player->GetMatchPoints() : 0;
    // Sent even when the player is not in the list, with 0 points; the second event needs the
    // player's figures and is then left out.
    tracker->AddEvent(kMatchEndEvent, 0,
                      {roomKind, connection, mapCode, ModeCode(session.GetGameMode()), session.GetTimeLimitMinutes(),
                       session.GetScoreLimit(), session.GetMaxPlayers(), won ? kWonCode : kLostCode, tournamentRank,
                       session.GetElapsedMatchTime() / 1000, points});
    if (player != nullptr) {
        tracker->AddEvent(kMatchFiguresEvent, 0,
                          {MatchRankingPlace(session, me), player->kills, player->deaths, player->GetScore(), points});
    }
}
