#pragma once

#include <cstdint>

class CLobbySkin;
class GameMpManager;
class CMatchWebComponent;
class CQuorra;

// The online end-of-match exchange of the match results screen, polled once a frame. The match report goes to
// the match web service when the screen comes up; once it is answered the player's data is asked for, and its
// answer gives the online experience total and evolve count. The lobby, idle in the room, either marks the
// player for the next match or leaves the room; once that is answered the player's line ("%d|%d": experience
// total, evolve count, as every room member's line) is published. The match's result goes to the back end's
// storage as soon as it is ready. Each step waits for its service; a service that never answers leaves the
// exchange unfinished (the screen's time-out ends it).
class CMatchEndExchange {
public:
    // The services the exchange talks to; any of them may be missing.
    struct SServices {
        CMatchWebComponent* web = nullptr;
        CLobbySkin* lobby = nullptr;
        CQuorra* storage = nullptr;
    };
    // The match's figures in the report.
    struct SReport {
        int32_t kills = 0;
        int32_t deaths = 0;
        int32_t points = 0;
        int32_t experienceTotal = 0;
        int32_t shotBullets = 0;
        int32_t hitBullets = 0;
        int32_t seconds = 0;
    };
    // Match record result values.
    static constexpr int32_t kResultWon = 1;
    static constexpr int32_t kResultLost = 0;

    // The running session's services: the online hub's match services and lobby, the back end's storage.
    static SServices Current();
    // This device's player's figures in the session's match.
    static SReport ReportOf(const GameMpManager& session);
    // The match report to the match web service (nothing without one).
    static void SendReport(const SServices& services, const SReport& report);

    // Sends the report and keeps the result; the result is written at once when the storage is ready.
    void Begin(const SServices& services, const SReport& report, bool won);
    // One poll of every step; true once all have completed.
    bool Step(const SServices& services);

    bool IsDone() const { return m_exchangeDone; }
    bool IsReportSent() const { return m_reportSent; }
    bool IsLevelReceived() const { return m_levelReceived; }
    bool IsStatsReceived() const { return m_statsReceived; }
    bool IsResultSent() const { return m_resultSent; }
    bool IsWinReported() const { return m_winReported; }
    int32_t GetLobbyLevel() const { return m_lobbyLevel; }
    int32_t GetLobbyXp() const { return m_lobbyXp; }

private:
    void StepWeb(CMatchWebComponent& web);
    void StepLobby(CLobbySkin& lobby);
    void ReportWin(CQuorra& storage);

    // The online evolve count and experience total the service gave back.
    int32_t m_lobbyLevel = 0;
    int32_t m_lobbyXp = 0;
    bool m_won = false;
    bool m_reportSent = false;
    bool m_levelReceived = false;
    bool m_statsReceived = false;
    bool m_resultSent = false;
    bool m_winReported = false;
    bool m_exchangeDone = false;
};
