// The end of a match: the server's limit test with overtime on a tie, the winner, and the match-over message
// that tells every device.

#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/MpEventLog.h"

#include "Level/CLevel.h"

#include "vantor/os/Printer.h"

namespace {

constexpr int32_t kMsPerMinute = 60000;
// The overtime's game action and announcer line.
constexpr int32_t kOvertimeGameAction = 1082;
constexpr int32_t kOvertimeVoice = 36;

// Expects a ranked list, as it compares only the first two keys; a list of one or none is no tie.
bool TopTwoTied(const std::vector<TPlayerStat>& ranked) {
    return ranked.size() >= 2 && ranked[0].key == ranked[1].key;
}

} // namespace

void GameMpManager::SortPlayerStats(std::vector<TPlayerStat>& stats) {
    RankPlayerStats(stats);
}

std::vector<TPlayerStat> GameMpManager::RankPlayersByScore() const {
    std::vector<TPlayerStat> stats;
    for (const MpPlayer& player : m_players) {
        if (player.active) {
            stats.push_back({player.playerIndex, player.score});
        }
    }
    SortPlayerStats(stats);
    return stats;
}

// Ranks by score first. If the top is shared, only the players with that score are ranked again,
// by knock-downs in game mode 2 and by kills otherwise. With scores 30, 30, 20 and kills 5, 7, 9
// the second player wins; the third's 9 kills do not count. Gives -1 when nobody is active.
int32_t GameMpManager::GetMatchWinner() const {
    std::vector<TPlayerStat> ranked = RankPlayersByScore();
    if (ranked.empty()) {
        return -1;
    }
    if (TopTwoTied(ranked)) {
        // Copied before the list is cleared, since the loop below still needs it.
        const int32_t top = ranked[0].key;
        ranked.clear();
        for (const MpPlayer& player : m_players) {
            if (player.active && player.score == top) {
                ranked.push_back({player.playerIndex, IsGameMode2() ? player.mode2Counters[0] : player.kills});
            }
        }
        SortPlayerStats(ranked);
    }
    return ranked[0].playerId;
}

// True means the match ends now. UpdateMatchFrame stops asking once the match is over, so
// endsDetected is not raised every frame.
bool GameMpManager::CheckMatchEnd() {
    if (!IsServer() || (!m_matchRunning && m_matchResult.endsDetected < 0)) {
        return false;
    }
    // A limit below 1 means no time limit. Ten minutes are 600000 ms and the match must have run
    // longer than that; the product is taken in 64 bits so that a large limit cannot overflow.
    const bool timeUp = m_timeLimitMinutes >= 1 && static_cast<int64_t>(m_matchResult.elapsedMatchTimeMs) >
                                                       static_cast<int64_t>(m_timeLimitMinutes) * kMsPerMinute;
    bool scoreReached = false;
    if (m_scoreLimit >= 1 && !m_players.empty()) {
        // Team modes measure the limit in team score, the others in a single player's kills.
        if (IsTeamGameMode()) {
            scoreReached = GetTeamScore(1) >= m_scoreLimit || GetTeamScore(2) >= m_scoreLimit;
        } else {
            for (const MpPlayer& player : m_players) {
                scoreReached = scoreReached || player.kills >= m_scoreLimit;
            }
        }
    }
    if (!timeUp && !scoreReached) {
        return false;
    }
    const bool tie = IsTeamGameMode() ? GetTeamScore(1) == GetTeamScore(2) : TopTwoTied(RankPlayersByScore());
    if (tie) {
        MP_SendOvertime();
        // Clients add the same constant in HandleOvertimeMessage, which keeps their limit and
        // minute warnings in step with the host's.
        m_timeLimitMinutes += kOvertimeMinutes;
        return false;
    }
    ++m_matchResult.endsDetected;
    return true;
}

// Leaves the time limit alone; CheckMatchEnd extends it right after the call.
void GameMpManager::MP_SendOvertime() {
    const uint8_t message[] = {kMessageOvertime};
    AppendToPacket(message, sizeof message);
    if (CLevel* level = GetLevel()) {
        level->AddLocalGameAction(kOvertimeGameAction, 0, 0, 0, GetMyPlayerId());
    }
    AddVoiceQueueEntry(kOvertimeVoice, 0);
}

// Each call lengthens the limit again, so an overtime must be handled once per device.
bool GameMpManager::HandleOvertimeMessage(const uint8_t* /*message*/, size_t /*size*/) {
    m_timeLimitMinutes += kOvertimeMinutes;
    if (CLevel* level = GetLevel()) {
        level->AddLocalGameAction(kOvertimeGameAction, 0, 0, 0, GetMyPlayerId());
    }
    AddVoiceQueueEntry(kOvertimeVoice, 0);
    return true;
}

void GameMpManager::MP_ServerSendMatchOver() {
    const uint8_t message[] = {kMessageMatchOver};
    AppendToPacket(message, sizeof message);
    // The host settles its own end through the handler the clients use. UpdateMatchFrame sends
    // this every frame after the end, which the matchOver flag there absorbs.
    HandleMatchOverMessage(message, sizeof message);
}

// The first word of the end, sent or received, settles it here; repeats change nothing.
bool GameMpManager::HandleMatchOverMessage(const uint8_t* /*message*/, size_t /*size*/) {
    if (!m_matchResult.matchOver) {
        m_matchResult.matchOver = true;
        MpEventLine("match end winner %d", GetMatchWinner());
        // The score each device ends with, so that the logs of a match's devices can be laid side by side.
        for (const MpPlayer& player : m_players) {
            if (MpManager::IsPlayerActive(player.playerIndex)) {
                MpEventLine("score %d kills %d deaths %d points %d", player.playerIndex, player.kills, player.deaths,
                            player.matchPoints);
            }
        }
        SetShowResultsRequested(true);
    }
    return true;
}
