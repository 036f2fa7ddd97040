/*
 * Carries a finished match's results to the web service, the lobby and the storage, a little at
 * each poll. Begin keeps the outcome, uploads the report and tries the storage write; Step then
 * lets each service that is present move on as far as its request state allows. Flags join the
 * parts: the lobby publishes the player's line only after the web part has filled in the level. No
 * flag goes back to false here, so a completed step is not repeated.
 */
#include "Screens/MatchEndExchange.h"

#include "IO/Network/ConclaveManager/CQuorra.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Multiplayer/CLobbySkin.h"
#include "Multiplayer/CMatchServices.h"
#include "Multiplayer/CMatchWebComponent.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"

#include <string>

CMatchEndExchange::SServices CMatchEndExchange::Current() {
    SServices services;
    if (COnlineHub* hub = COnlineHub::Get()) {
        if (CMatchServices* match = hub->GetMatchServices()) {
            services.web = &match->matchWeb();
        }
        services.lobby = &hub->GetLobby();
    }
    // The lookups fail separately: without a hub both web and lobby stay null, while the storage
    // can still be found.
    if (ConclaveManager* backEnd = ConclaveManager::Get()) {
        services.storage = backEnd->GetStorage();
    }
    return services;
}

CMatchEndExchange::SReport CMatchEndExchange::ReportOf(const GameMpManager& session) {
    SReport report;
    report.experienceTotal = session.GetExperience();
    // Whole seconds, rounded down: 125999 gives 125.
    report.seconds = session.GetElapsedMatchTime() / 1000;
    const int32_t me = session.GetMyPlayerId();
    const std::vector<MpPlayer>& players = session.GetPlayers();
    // The id doubles as the index into the player list. An id outside it leaves kills, deaths,
    // points and both bullet counts at 0, while experience and time are still reported.
    if (me >= 0 && static_cast<size_t>(me) < players.size()) {
        const MpPlayer& player = players[static_cast<size_t>(me)];
        report.kills = player.kills;
        report.deaths = player.deaths;
        report.points = player.GetMatchPoints();
        report.shotBullets = player.volleyCount;
        report.hitBullets = player.hitCount;
    }
    return report;
}

void CMatchEndExchange::SendReport(const SServices& services, const SReport& report) {
    if (services.web != nullptr) {
        services.web->UploadMatchResult(report.kills, report.deaths, report.points, report.experienceTotal, 0, 0,
                                        report.seconds, report.shotBullets, report.hitBullets, false);
    }
}

void CMatchEndExchange::Begin(const SServices& services, const SReport& report, bool won) {
    // Set before ReportWin, which reads it to choose the result value and may queue the write in
    // this same call.
    m_won = won;
    SendReport(services, report);
    if (services.storage != nullptr) {
        ReportWin(*services.storage);
    }
}

bool CMatchEndExchange::Step(const SServices& services) {
    if (m_exchangeDone) {
        return true;
    }
    if (services.web != nullptr) {
        // Runs before StepLobby, so a level received in this poll can be published in the same
        // poll.
        StepWeb(*services.web);
    }
    if (services.lobby != nullptr) {
        StepLobby(*services.lobby);
    }
    if (services.storage != nullptr) {
        ReportWin(*services.storage);
    }
    // A missing service leaves its flags false, so Step then keeps returning false.
    m_exchangeDone = m_reportSent && m_levelReceived && m_statsReceived && m_resultSent && m_winReported;
    return m_exchangeDone;
}

void CMatchEndExchange::StepWeb(CMatchWebComponent& web) {
    const int32_t state = web.GetRequestState();
    if (!m_reportSent) {
        // The report was answered: ask for what the service now holds of the player.
        if (state == CMatchWebComponent::kStateUploadReceived) {
            // If the request returns false the flag stays false, and the next poll asks again
            // while the state still shows the upload as received.
            m_reportSent = web.RequestRanking(web.GetTournamentId(), 0, 0);
        }
        // The state was read before the ranking request, so its answer is looked for in a later
        // poll.
        return;
    }
    if (!m_levelReceived && state == CMatchWebComponent::kStateRankingReceived) {
        m_lobbyXp = web.GetOwnStat(match_web::OwnRanking::kExperience);
        m_lobbyLevel = web.GetOwnStat(match_web::OwnRanking::kEvolveCount);
        m_levelReceived = true;
    }
}

void CMatchEndExchange::StepLobby(CLobbySkin& lobby) {
    if (!m_statsReceived) {
        if (lobby.GetLobbyState() != CLobbySkin::kStateInRoom ||
            lobby.GetRequestState() == CLobbySkin::kRequestRunning) {
            return;
        }
        if (lobby.GetPlayAgain()) {
            // Ready in the room for the next match.
            lobby.SetState(CLobbySkin::kStateSettingPlayerStatus, CLobbySkin::kStateInRoom);
            lobby.SetPlayerStatus();
        } else {
            lobby.LeaveRoomAndWait();
        }
        // Marks the room request as issued, not answered. The answer is awaited through the
        // kRequestSucceeded test below, which a later poll reaches.
        m_statsReceived = true;
        return;
    }
    if (m_levelReceived && !m_resultSent && lobby.GetRequestState() == CLobbySkin::kRequestSucceeded) {
        lobby.SetState(CLobbySkin::kStateSettingUserParameter, lobby.GetNextState());
        // An experience total of 5200 and an evolve count of 3 give "5200|3".
        lobby.SetUserParameter(std::to_string(m_lobbyXp) + "|" + std::to_string(m_lobbyLevel));
        m_resultSent = true;
    }
}

void CMatchEndExchange::ReportWin(CQuorra& storage) {
    // Begin and Step both come here; the flag keeps the match from being queued twice.
    if (m_winReported || !storage.IsStorageReady()) {
        return;
    }
    storage.QueueWriteMatch(m_won ? kResultWon : kResultLost);
    m_winReported = true;
}
