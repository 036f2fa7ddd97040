/*
 * Decides from the session's scores whether the local player won, by team or alone, and names the
 * statistic a win counts under.
 */
#include "Screens/MatchOutcome.h"

#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MpPlayer.h"

SMatchOutcome DecideMatchOutcome(GameMpManager& session) {
    SMatchOutcome outcome;
    if (session.IsTeamGameMode()) {
        const int32_t first = session.GetTeamScore(1);
        const int32_t second = session.GetTeamScore(2);
        // A draw gives 0, and the test against 0 below keeps a local team of 0 from winning it.
        outcome.winningTeam = first > second ? 1 : second > first ? 2 : 0;
        outcome.won = outcome.winningTeam != 0 && session.GetLocalTeam() == outcome.winningTeam;
        return outcome;
    }
    const int32_t me = session.GetMyPlayerId();
    // An id outside the slots keeps the default outcome, which is no win.
    if (me < 0 || me >= GameMpManager::kMaxPlayerSlots) {
        return outcome;
    }
    const int32_t myScore = session.GetPlayer(me).GetScore();
    outcome.won = true;
    // Only a higher score takes the win away, so ties win: with 10, 10 and 7 both tens do.
    for (int32_t player = 0; player < GameMpManager::kMaxPlayerSlots; ++player) {
        if (player != me && session.IsPlayerActive(player) && session.GetPlayer(player).GetScore() > myScore) {
            outcome.won = false;
        }
    }
    return outcome;
}

int32_t VictoryStatOfMode(int32_t gameMode) {
    switch (gameMode) {
    case 0:
    case 1:
    case 2:
    case 3:
        return 21 + gameMode;
    case 4:
        return 26;
    case 5:
    case 6:
        return 25;
    default:
        return -1;
    }
}
