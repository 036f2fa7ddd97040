#pragma once

#include "BKXPlayer/src/Online/BKXPlayerWebComponent.h"
#include "Multiplayer/CMatchWebResults.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The web services of online matches: uploads a player's match statistics and experience, asks for the
// player's ranking, leaderboard pages and other players' statistics, and lists tournaments with their room
// settings and matches. The request state tells the screens what was last asked and answered; the results
// stay until a new request replaces the ones it concerns.
class CMatchWebComponent : public BKXPlayerWebComponent {
public:
    enum : int32_t {
        kFunctionUpload = 101,
        kFunctionRanking = 112,
        kFunctionLeaderboard = 113,
        kFunctionUserStats = 114,
        kFunctionTournaments = 170,
        kFunctionTournamentMatches = 171,
        kFunctionTournamentMatchDetails = 172,
    };
    // Request states: what was sent last, then what was answered.
    enum : int32_t {
        kStateNone = -1,
        kStateRankingSent = 0,
        kStateRankingReceived = 1,
        kStateLeaderboardSent = 2,
        kStateLeaderboardReceived = 3,
        kStateUserStatsSent = 4,
        kStateUserStatsReceived = 5,
        kStateUploadSent = 6,
        kStateUploadReceived = 7,
        kStateExperienceSent = 8,
        kStateTournamentsSent = 9,
        kStateTournamentsReceived = 10,
        kStateTournamentMatchesSent = 11,
        kStateTournamentMatchesReceived = 12,
        kStateMatchDetailsSent = 13,
        kStateMatchDetailsReceived = 14,
        kStateError = 15,
    };
    // Hears the player's experience total and evolve count whenever a reply or an upload changes them
    // (0 for unknown), so that the multiplayer manager can recompute the level.
    using ProfileListener = std::function<void(int32_t experience, int32_t evolveCount)>;

    // Loads the server configuration and makes the HTTP client on it (TLS when secure).
    explicit CMatchWebComponent(bool secure = true);
    ~CMatchWebComponent() override;

    // Advances the clock by the time since the last update, then pumps the request.
    void Update() override;
    int OnResponse(int function) override;
    int OnError(int function) override;

    // Each sends one request; false (state 15, nothing sent) when a name is unsafe or a request is in flight.
    bool RequestRanking(int32_t tournament, int32_t page, int32_t extra);
    bool RequestLeaderboard(int32_t tournament, int32_t page);
    bool RequestUserStats(const std::string& name, int32_t tournament);
    struct MatchStats {
        int32_t point = 0, tournament = 0, mp = 0, kills = 0, deaths = 0, experience = 0, wins = 0, headshots = 0,
                flags = 0, tu = 0, shotBullets = 0, hitBullets = 0, extra = 0;
        bool reset = false;
    };
    bool UploadMatchStats(const MatchStats& stats);
    bool UploadMatchResult(int32_t kills, int32_t deaths, int32_t point, int32_t experienceTotal, int32_t headshots,
                           int32_t flags, int32_t tu, int32_t shotBullets, int32_t hitBullets, bool reset);
    bool UploadExperience(int32_t gained);
    bool RequestTournaments(int32_t status);
    bool RequestTournamentMatches();
    bool RequestTournamentMatchDetails();

    void SetTournamentId(int32_t id) { m_tournamentId = id; }
    int32_t GetTournamentId() const { return m_tournamentId; }
    void SetProfileListener(ProfileListener listener) { m_profileListener = std::move(listener); }
    int32_t GetRequestState() const { return m_requestState; }

    // Own ranking: unknown values read as 0.
    int32_t GetRank() const { return Known(m_ownRanking.rank); }
    int32_t GetTournamentRank() const { return Known(m_ownRanking.tournamentRank); }
    int32_t GetOwnStat(int index) const;
    const std::string& GetOwnText(int index) const;
    // Numerator / denominator of the ratio pair; 0 when either is unknown or the denominator is 0.
    float GetOwnRatio() const;
    const match_web::OwnRanking& ownRanking() const { return m_ownRanking; }

    const std::vector<match_web::LeaderboardEntry>& GetLeaderboard() const { return m_leaderboard; }
    // Null out of range.
    const match_web::LeaderboardEntry* GetLeaderboardEntry(int index) const;

    // The other player's values by index (-1 out of range, 0 unknown) and ninth / eighth as an average.
    int32_t GetUserStat(int index) const;
    float GetUserStatAverage() const;
    const std::string& GetUserStatsName() const { return m_userStats.name; }

    const std::vector<match_web::Tournament>& GetTournaments() const { return m_tournaments; }
    const match_web::Tournament* GetTournament(int index) const;
    // Seconds until the tournament ends, by the clock restarted with the last tournament list; -1 out of range.
    int32_t GetTournamentTimeLeft(int index) const;
    const std::vector<match_web::TournamentMatch>& GetTournamentMatches() const { return m_tournamentMatches; }

    // A text the screens keep here.
    void SetText(std::string text) { m_text = std::move(text); }
    const std::string& GetText() const { return m_text; }
    int32_t GetUploadedExperience() const { return m_uploadedExperience; }
    int32_t GetClockMs() const { return m_clockMs; }

private:
    static int32_t Known(int32_t value) { return value == match_web::kUnknown ? 0 : value; }
    // "g|function|i|game|u|user|": refused (state 15, logged) when the user name could break the record.
    bool BeginRecord(int32_t function, std::string& record);
    bool Send(const std::string& record, bool byPost, int32_t stateAfterSending);
    bool SendUpload(const MatchStats& stats, int32_t stateAfterSending);
    void PublishProfile();

    int32_t m_requestState = kStateNone;
    bool m_awaitingReply = false;
    match_web::OwnRanking m_ownRanking;
    std::vector<match_web::LeaderboardEntry> m_leaderboard;
    match_web::PlayerStats m_userStats;
    std::vector<match_web::Tournament> m_tournaments;
    std::vector<match_web::TournamentMatch> m_tournamentMatches;
    int32_t m_tournamentId = 0;
    std::string m_text;
    int32_t m_clockMs = 0;
    int64_t m_lastUpdateMs = -1;
    int32_t m_uploadedExperience = 0;
    ProfileListener m_profileListener;
};
