/*
 * Gathers a match's settings and the local player's figures from the session and hands them to the
 * tracker as one or two events. It keeps no state between calls, so the values are those of the
 * moment Send runs.
 */
#include "Game/MatchLevelTracking.h"

#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MpPlayer.h"
#include "Progress/CLevelCatalogue.h"
#include "Screens/MatchEndTracking.h"
#include "Screens/MatchStartTracking.h"

#include "bkot/TrackingManager.h"

#include <vector>

namespace {

constexpr int32_t kLocalConnectionCode = 28352;
constexpr int32_t kTournamentConnectionCode = 28349;
constexpr int32_t kOnlineConnectionCode = 28350;
// The report's fixed value after the match settings.
constexpr int32_t kReportConstant = 28369;
constexpr int32_t kFirstTeam = 1;
constexpr int32_t kSecondTeam = 2;

} // namespace

int32_t MatchLevelTracking::ConnectionCode(const GameMpManager& session, bool tournament) {
    if (const int32_t reported = session.GetTrackedMatchMode(); reported != -1) {
        return reported;
    }
    // The local network is tested before the tournament flag, so a local tournament match reports
    // 28352.
    return session.IsLocalConnection() ? kLocalConnectionCode
           : tournament                ? kTournamentConnectionCode
                                       : kOnlineConnectionCode;
}

void MatchLevelTracking::Send(bkot::TrackingManager& tracker, const GameMpManager& session,
                              const CLevelCatalogue* catalogue, int32_t action, bool tournament) {
    // Without a catalogue the map code is worked out from -1.
    const int32_t mapNameId = catalogue != nullptr ? catalogue->GetCurrentLevelNameId() : -1;
    const int32_t me = session.GetMyPlayerId();
    const std::vector<MpPlayer>& players = session.GetPlayers();
    // The sign is checked before the cast, since -1 would turn into a huge index. With no such
    // player, points and score are sent as 0.
    const MpPlayer* player =
        me >= 0 && static_cast<size_t>(me) < players.size() ? &players[static_cast<size_t>(me)] : nullptr;
    const int32_t points = player != nullptr ? player->GetMatchPoints() : 0;
    const int32_t score = player != nullptr ? player->GetScore() : 0;
    // The points go in twice: 40 points outside a tournament give 0 as the ninth value and 40 as
    // the last. An elapsed time of 95500 is sent as 95.
    tracker.AddEvent(kLevelReportEvent, 0,
                     {ConnectionCode(session, tournament), session.GetTrackedConnectionRole(),
                      MatchStartMapCode(mapNameId), MatchModeCode(session.GetGameMode()), session.GetTimeLimitMinutes(),
                      session.GetScoreLimit(), session.GetMaxPlayers(), kReportConstant, tournament ? points : 0,
                      action, session.GetElapsedMatchTime() / 1000, score, points});
    if (action == kMatchBeginAction || action == kPauseAction) {
        return;
    }
    tracker.AddEvent(
        kMatchFiguresEvent, 0,
        {MatchRankingPlace(session, me), session.GetTeamScore(kFirstTeam), session.GetTeamScore(kSecondTeam), points});
}
