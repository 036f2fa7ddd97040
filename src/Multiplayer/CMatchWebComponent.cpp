/*
 * Builds the game's web requests as text records of keys and values, sends them and turns the
 * replies into results the screens can read. Each request starts with BeginRecord, adds its own
 * fields and leaves through Send, which sets the request state; OnResponse later picks the reader
 * by function number and moves the state on. The request state and the awaiting flag are shared by
 * all requests, so they describe the latest exchange and not one per function. Changes to the
 * player's experience are passed on through PublishProfile.
 */
#include "Multiplayer/CMatchWebComponent.h"

#include "BKXPlayer/src/Online/XPApi.h"
#include "Multiplayer/MatchWebReplies.h"

#include "bkf/DebugOutput.h"

#include <cstdio>
#include <string_view>

namespace {

using match_web::kUnknown;

// Room for a record: what the request buffer holds, less its terminating zero.
constexpr size_t kRecordBytes = BKXPlayerWebComponent::kQueryBytes - 1;

// A name goes into a record between '|' separators; '|' or '^' in it would shift the reply's fields.
bool IsSafeName(std::string_view name) {
    return name.find_first_of("|^") == std::string_view::npos;
}

// The closing separator lets the next key follow directly, as in "tid|5|p|2|".
void AppendField(std::string& record, const char* key, int32_t value) {
    record += key;
    record += '|';
    record += std::to_string(value);
    record += '|';
}

// An unknown total counts as nothing yet: 300 and a gain of 20 make 320, while unknown and 20 make
// 20. Adding to the marker itself would produce a false number.
int32_t AddKnown(int32_t total, int32_t gain) {
    return total == kUnknown ? gain : total + gain;
}

} // namespace

CMatchWebComponent::CMatchWebComponent(bool secure) : BKXPlayerWebComponent(secure) {
    // The configuration comes first because the client is made from it.
    LoadServerConfig();
    CreateClient(secure);
    m_ownRanking.Reset();
    m_userStats.Reset();
}

CMatchWebComponent::~CMatchWebComponent() = default;

void CMatchWebComponent::Update() {
    const int64_t now = XP_API_GET_TIME_MS();
    // The first call has no earlier time to subtract and only stores one. A clock that stands
    // still or jumps back adds nothing, so m_clockMs does not run backwards here.
    if (m_lastUpdateMs >= 0 && now > m_lastUpdateMs) {
        m_clockMs += static_cast<int32_t>(now - m_lastUpdateMs);
    }
    m_lastUpdateMs = now;
    BKXPlayerWebComponent::Update();
    // A transport failure or a time-out ends the request without a reply to read.
    if (m_awaitingReply && !IsInFlight()) {
        m_awaitingReply = false;
        m_requestState = kStateError;
    }
}

// Writes the head shared by all requests. Function 112 for game 7 and user "bob" gives
// "g|112|i|7|u|bob|", after which the caller appends its own fields. The old content of the record
// is cleared, so nothing may be added before this call.
bool CMatchWebComponent::BeginRecord(int32_t function, std::string& record) {
    if (!IsSafeName(m_user)) {
        bkf::Printf("CMatchWebComponent: request %d refused, the user name holds '|' or '^'", function);
        m_requestState = kStateError;
        return false;
    }
    record.clear();
    AppendField(record, "g", function);
    AppendField(record, "i", m_gameId);
    record += "u|";
    record += m_user;
    record += '|';
    return true;
}

// Returns true only when the request was accepted for sending, not when it was answered. The state
// passed in is stored on success alone; each failure here leaves kStateError.
bool CMatchWebComponent::Send(const std::string& record, bool byPost, int32_t stateAfterSending) {
    if (record.size() > kRecordBytes) {
        bkf::Printf("CMatchWebComponent: a record of %zu bytes does not fit the request", record.size());
        m_requestState = kStateError;
        return false;
    }
    const int sent = byPost ? SendByPost(record.c_str(), m_secure) : SendByGet(record.c_str(), m_secure, true);
    // The awaiting flag keeps its value on a refusal, since an earlier request may still be
    // waiting for its reply.
    if (sent != 1) {
        m_requestState = kStateError;
        return false;
    }
    m_requestState = stateAfterSending;
    m_awaitingReply = true;
    return true;
}

bool CMatchWebComponent::RequestRanking(int32_t tournament, int32_t page, int32_t extra) {
    std::string record;
    if (!BeginRecord(kFunctionRanking, record)) {
        return false;
    }
    AppendField(record, "tid", tournament);
    AppendField(record, "p", page);
    AppendField(record, "x", extra);
    return Send(record, true, kStateRankingSent);
}

bool CMatchWebComponent::RequestLeaderboard(int32_t tournament, int32_t page) {
    std::string record;
    if (!BeginRecord(kFunctionLeaderboard, record)) {
        return false;
    }
    AppendField(record, "tid", tournament);
    AppendField(record, "p", page);
    return Send(record, true, kStateLeaderboardSent);
}

bool CMatchWebComponent::RequestUserStats(const std::string& name, int32_t tournament) {
    // The former player's values go before anything can fail, so a refused request does not leave
    // them standing under the new name.
    m_userStats.Reset();
    m_userStats.name = name;
    std::string record;
    if (!BeginRecord(kFunctionUserStats, record)) {
        return false;
    }
    if (!IsSafeName(name)) {
        bkf::Printf("CMatchWebComponent: statistics request refused, the name holds '|' or '^'");
        m_requestState = kStateError;
        return false;
    }
    // This name needs its own check above, as BeginRecord examines only the user's. The last field
    // has no closing separator.
    record += "un|" + name + "|tid|" + std::to_string(tournament);
    return Send(record, true, kStateUserStatsSent);
}

// Match results and experience gains share this function number, so the reply alone cannot tell
// them apart; the state given by the caller does. Uploads go by GET, the other requests by POST.
bool CMatchWebComponent::SendUpload(const MatchStats& stats, int32_t stateAfterSending) {
    std::string record;
    if (!BeginRecord(kFunctionUpload, record)) {
        return false;
    }
    AppendField(record, "point", stats.point);
    AppendField(record, "tid", stats.tournament);
    AppendField(record, "mp", stats.mp);
    AppendField(record, "kill", stats.kills);
    AppendField(record, "death", stats.deaths);
    AppendField(record, "xp", stats.experience);
    AppendField(record, "wins", stats.wins);
    AppendField(record, "hs", stats.headshots);
    AppendField(record, "flag", stats.flags);
    AppendField(record, "tu", stats.tu);
    AppendField(record, "sbul", stats.shotBullets);
    AppendField(record, "hbul", stats.hitBullets);
    AppendField(record, "reset", stats.reset ? 1 : 0);
    AppendField(record, "extra", stats.extra);
    return Send(record, false, stateAfterSending);
}

bool CMatchWebComponent::UploadMatchStats(const MatchStats& stats) {
    MatchStats sent = stats;
    // The caller's value for this field is overridden in a copy, so its own structure stays as it
    // was.
    sent.extra = 0;
    return SendUpload(sent, kStateUploadSent);
}

bool CMatchWebComponent::UploadMatchResult(int32_t kills, int32_t deaths, int32_t point, int32_t experienceTotal,
                                           int32_t headshots, int32_t flags, int32_t tu, int32_t shotBullets,
                                           int32_t hitBullets, bool reset) {
    // Fields not set below, such as wins and mp, are sent as their default 0.
    MatchStats stats;
    stats.point = point;
    stats.tournament = m_tournamentId;
    stats.kills = kills;
    stats.deaths = deaths;
    stats.experience = experienceTotal;
    stats.headshots = headshots;
    stats.flags = flags;
    stats.tu = tu;
    stats.shotBullets = shotBullets;
    stats.hitBullets = hitBullets;
    stats.reset = reset;
    if (!SendUpload(stats, kStateUploadSent)) {
        return false;
    }
    // The local figures move once the upload is sent, without waiting for the reply. Kills and
    // deaths are per match and are added, so 40 and 5 become 45, whereas the experience passed in
    // is already a total and replaces the old one. Passing a gain there would shrink the player's
    // experience.
    auto& numbers = m_ownRanking.numbers;
    numbers[match_web::OwnRanking::kKills] = AddKnown(numbers[match_web::OwnRanking::kKills], kills);
    numbers[match_web::OwnRanking::kDeaths] = AddKnown(numbers[match_web::OwnRanking::kDeaths], deaths);
    numbers[match_web::OwnRanking::kExperience] = experienceTotal;
    PublishProfile();
    return true;
}

bool CMatchWebComponent::UploadExperience(int32_t gained) {
    MatchStats stats;
    // The server is sent the new total, not the gain: 1000 known and 50 gained uploads 1050. The
    // local total stays at 1000 until OnResponse adds the remembered gain.
    stats.experience = AddKnown(m_ownRanking.numbers[match_web::OwnRanking::kExperience], gained);
    if (!SendUpload(stats, kStateExperienceSent)) {
        return false;
    }
    m_uploadedExperience = gained;
    return true;
}

bool CMatchWebComponent::RequestTournaments(int32_t status) {
    // The list is emptied before sending, so after a failure the screens find no tournaments
    // instead of old ones. Pointers from GetTournament end here too.
    m_tournaments.clear();
    std::string record;
    if (!BeginRecord(kFunctionTournaments, record)) {
        return false;
    }
    record += "status|" + std::to_string(status);
    return Send(record, true, kStateTournamentsSent);
}

bool CMatchWebComponent::RequestTournamentMatches() {
    std::string record;
    if (!BeginRecord(kFunctionTournamentMatches, record)) {
        return false;
    }
    return Send(record, true, kStateTournamentMatchesSent);
}

// Asks about the matches already held in m_tournamentMatches, so RequestTournamentMatches has to
// be answered first; with none held, the list after "p|" is empty.
bool CMatchWebComponent::RequestTournamentMatchDetails() {
    std::string record;
    if (!BeginRecord(kFunctionTournamentMatchDetails, record)) {
        return false;
    }
    record += "p|";
    for (size_t i = 0; i < m_tournamentMatches.size(); ++i) {
        // The comma belongs to the number after it, so matches 12, 15 and 20 read "12,15,20" and
        // the size test below counts it as well. Stopping before a number that does not fit keeps
        // the last one whole.
        const std::string number = (i == 0 ? "" : ",") + std::to_string(m_tournamentMatches[i].numbers[0]);
        if (record.size() + number.size() > kRecordBytes) {
            bkf::Printf("CMatchWebComponent: match details ask for the first %zu of %zu matches", i,
                        m_tournamentMatches.size());
            break;
        }
        record += number;
    }
    return Send(record, true, kStateMatchDetailsSent);
}

int CMatchWebComponent::OnResponse(int function) {
    m_awaitingReply = false;
    // The view borrows the unread part of the reply and owns no text, so the readers below work on
    // it before the base class handles the response.
    const std::string_view reply(cursor(), static_cast<size_t>(remaining()));
    switch (function) {
    // Replies carry the request's function number raised by kGameFunctionBase, hence the sum in
    // each case.
    case kFunctionRanking + kGameFunctionBase:
        // One ranking reply can fill both the player's own figures and the leaderboard; whether a
        // tournament is selected affects how it is read.
        match_web::ReadOwnRanking(reply, m_tournamentId != 0, m_ownRanking, m_leaderboard);
        m_requestState = kStateRankingReceived;
        PublishProfile();
        break;
    case kFunctionLeaderboard + kGameFunctionBase:
        m_leaderboard = match_web::ReadLeaderboard(match_web::SplitFields(reply, '|'), 0);
        m_requestState = kStateLeaderboardReceived;
        break;
    case kFunctionUserStats + kGameFunctionBase:
        match_web::ReadPlayerStats(reply, m_userStats);
        m_requestState = kStateUserStatsReceived;
        break;
    case kFunctionUpload + kGameFunctionBase:
        // This must be tested before the state is overwritten below. After a match upload the
        // totals have already been changed at sending, and adding here again would count them
        // twice.
        if (m_requestState == kStateExperienceSent) {
            auto& experience = m_ownRanking.numbers[match_web::OwnRanking::kExperience];
            experience = AddKnown(experience, m_uploadedExperience);
            PublishProfile();
        }
        m_requestState = kStateUploadReceived;
        break;
    case kFunctionTournaments + kGameFunctionBase:
        m_tournaments = match_web::ReadTournaments(reply);
        // End times are relative to the arrival of this list, so the clock GetTournamentTimeLeft
        // subtracts starts again with it.
        m_clockMs = 0;
        m_requestState = kStateTournamentsReceived;
        break;
    case kFunctionTournamentMatches + kGameFunctionBase:
        m_tournamentMatches = match_web::ReadTournamentMatches(reply);
        m_requestState = kStateTournamentMatchesReceived;
        break;
    case kFunctionTournamentMatchDetails + kGameFunctionBase:
        m_requestState = kStateMatchDetailsReceived;
        break;
    default:
        break;
    }
    return BKXPlayerWebComponent::OnResponse(function);
}

int CMatchWebComponent::OnError(int function) {
    m_awaitingReply = false;
    // The error state is set after the base class has run, so it stands whatever happened there.
    const int result = BKXPlayerWebComponent::OnError(function);
    m_requestState = kStateError;
    return result;
}

void CMatchWebComponent::PublishProfile() {
    // An empty std::function would throw when called, so having no listener must be tested for.
    if (m_profileListener) {
        m_profileListener(Known(m_ownRanking.numbers[match_web::OwnRanking::kExperience]),
                          Known(m_ownRanking.numbers[match_web::OwnRanking::kEvolveCount]));
    }
}

int32_t CMatchWebComponent::GetOwnStat(int index) const {
    if (index < 0 || index >= match_web::OwnRanking::kNumberCount) {
        return kUnknown;
    }
    return Known(m_ownRanking.numbers[static_cast<size_t>(index)]);
}

const std::string& CMatchWebComponent::GetOwnText(int index) const {
    // A static string outlives the call, so an index other than 0 or 1 can still return a valid
    // reference.
    static const std::string kEmpty;
    return index == 0 || index == 1 ? m_ownRanking.texts[static_cast<size_t>(index)] : kEmpty;
}

float CMatchWebComponent::GetOwnRatio() const {
    const int32_t numerator = GetOwnStat(match_web::OwnRanking::kRatioNumerator);
    const int32_t denominator = GetOwnStat(match_web::OwnRanking::kRatioDenominator);
    // Unknown values were already turned into 0 by GetOwnStat, so this one test also covers an
    // unknown denominator. 30 over 12 gives 2.5; without the casts it would be cut to 2.
    return denominator == 0 ? 0.0f : static_cast<float>(numerator) / static_cast<float>(denominator);
}

const match_web::LeaderboardEntry* CMatchWebComponent::GetLeaderboardEntry(int index) const {
    // The sign is tested before the cast, since a negative index would become a huge unsigned one.
    // The pointer reaches into the vector and is good only until a reply replaces the leaderboard.
    return index >= 0 && static_cast<size_t>(index) < m_leaderboard.size() ? &m_leaderboard[static_cast<size_t>(index)]
                                                                           : nullptr;
}

int32_t CMatchWebComponent::GetUserStat(int index) const {
    if (index < 0 || index >= match_web::PlayerStats::kValueCount) {
        return -1;
    }
    return Known(m_userStats.values[static_cast<size_t>(index)]);
}

float CMatchWebComponent::GetUserStatAverage() const {
    // Indices count from 0, so 7 and 8 are the eighth and ninth values: 45 over 10 gives 4.5.
    const int32_t count = GetUserStat(7);
    return count == 0 ? 0.0f : static_cast<float>(GetUserStat(8)) / static_cast<float>(count);
}

const match_web::Tournament* CMatchWebComponent::GetTournament(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_tournaments.size() ? &m_tournaments[static_cast<size_t>(index)]
                                                                           : nullptr;
}

int32_t CMatchWebComponent::GetTournamentTimeLeft(int index) const {
    const match_web::Tournament* tournament = GetTournament(index);
    // Whole seconds are subtracted: an end time of 600 after 45900 ms leaves 555. Past the end the
    // result turns negative, so -1 does not by itself prove a bad index.
    return tournament == nullptr ? -1 : tournament->endTime - m_clockMs / 1000;
}
