// The sign-in's questions and requests answered by the running game's online objects: the online hub (the
// server configuration, the login fields, the account, the lobby and the match services), the back-end manager
// and the multiplayer manager.

#include "Screens/OnlineSignInServices.h"

#include "IO/Network/ConclaveManager/CQuorra.h"
#include "IO/Network/ConclaveManager/CTollan.h"
#include "IO/Network/ConclaveManager/CYsolde.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Multiplayer/CMatchWebComponent.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/MatchInviteActions.h"


#include <memory>
#include <optional>
#include <string>

namespace {

// The version text the lobby client reports.
constexpr const char* kLobbyClientVersion = "0.0.1";

// Answers the sign-in by looking up the hub, the back-end manager and the multiplayer manager on
// each call, so an object that appears or goes between two calls is noticed. The members hold
// bookkeeping those objects do not provide: the step reached, a user request that could not be
// sent, and an authorisation still waiting for its configuration. Where an object is missing, a
// request is dropped or counted as answered, and a question gets an empty, zero, negative or
// failed answer.
class CGameSignInServices final : public IOnlineSignInServices {
public:
    // --- Server configuration ---
    bool IsServerConfigReady() override { return Hub() != nullptr && Hub()->IsReady(); }
    bool IsNewerVersionPublished() override { return COnlineHub::IsNewVersionAvailable(); }
    // Without a hub nothing is pending, so false alone does not mean that the configuration has
    // arrived; IsServerConfigReady tells that.
    bool IsConfigRequestPending() override {
        return Hub() != nullptr && Hub()->GetConfigState() == COnlineConfigWatcher::kStateWaiting;
    }
    int32_t GetConfigStatus() override { return Hub() != nullptr ? Hub()->GetConfigError() : -1; }
    void ResetConfigStatus() override {
        if (Hub() != nullptr) {
            Hub()->ClearConfigError();
        }
    }

    // --- Login fields and account ---
    std::string GetLoginUserName() override { return Hub() != nullptr ? Hub()->GetUserName() : std::string(); }
    std::string GetLoginPassword() override { return Hub() != nullptr ? Hub()->GetPassword() : std::string(); }
    // SetLoginInfo takes the name, the password and the remember flag together, so clearing one
    // field means handing the other two back as they stand.
    void ClearLoginUserName() override {
        if (Hub() != nullptr) {
            // A copy: the hub wipes its old password before it takes the new one.
            const std::string password = Hub()->GetPassword();
            Hub()->SetLoginInfo(std::string(), password, Hub()->IsRememberMe());
        }
    }
    void ClearLoginPassword() override {
        if (Hub() != nullptr) {
            // Copied out first, as the password is in ClearLoginUserName, because the call
            // replaces the hub's own fields.
            const std::string name = Hub()->GetUserName();
            Hub()->SetLoginInfo(name, std::string(), Hub()->IsRememberMe());
        }
    }
    void SaveLoginInfo() override {
        if (Hub() != nullptr) {
            Hub()->SaveUserInfo();
        }
    }
    bool HasAccount() override { return Account() != nullptr; }
    // Step 1 is recorded even without an account; GetAccountError then reports kErrorNetwork, so
    // the attempt ends as a failure. With an account, the name, password and state are set before
    // Login, which takes no arguments and has to find them there.
    void SignIn(const std::string& userName, const std::string& password) override {
        CKelvo* account = Account();
        m_progress = 1;
        if (account == nullptr) {
            return;
        }
        account->SetUserName(userName);
        account->SetPassword(password);
        account->SetState(CKelvo::kStateLoggingIn, CKelvo::kStateIdle);
        account->Login();
    }
    // Gives 0 for a request that succeeded, an error id for one that failed, and -1 while there is
    // no outcome.
    int32_t GetAccountError() override {
        const CKelvo* account = Account();
        if (account == nullptr) {
            return CKelvo::kErrorNetwork;
        }
        switch (account->requestState()) {
        case CKelvo::kRequestSucceeded:
            return 0;
        case CKelvo::kRequestFailed:
            // A failure without an error id becomes kErrorNetwork, because 0 would read as
            // success.
            return account->errorId() != 0 ? account->errorId() : CKelvo::kErrorNetwork;
        default:
            return -1;
        }
    }
    int32_t GetAccountStatus() override {
        const CKelvo* account = Account();
        return account != nullptr ? account->requestState() : CKelvo::kRequestNone;
    }
    // The sign-in's first two steps are counted here; the user exchanges are the account's own states.
    int32_t GetAccountProgress() override {
        const CKelvo* account = Account();
        // Below kStateUserRecordSent the local counter is the answer, and from there on the
        // account's state is. Without an account the counter stays in charge, so the steps counted
        // by NoteSent still show.
        return m_progress >= CKelvo::kStateUserRecordSent && account != nullptr ? account->state() : m_progress;
    }
    // The sign-in sets the progress of a request just after asking for it: a request that could not be sent
    // counts as answered then.
    void SetAccountProgress(int32_t progress) override {
        // NoteSent has already moved the progress one past the request. Without this step the
        // sign-in's own call would set it back to "sent" and wait for a reply that cannot come. It
        // applies only when the progress is the one noted; the mark is dropped below in either
        // case, so it works for one call.
        if (m_unsent && progress == m_unsentProgress) {
            ++progress;
        }
        m_unsent = false;
        m_progress = progress;
        if (CKelvo* account = Account()) {
            // The account's state has to follow, because GetAccountProgress reads it instead of
            // m_progress once the user exchanges begin.
            account->SetState(progress, CKelvo::kStateIdle);
        }
    }
    void RequestLobbyServer() override {
        // Set whether or not there is an account to ask, as step 1 is in SignIn.
        m_progress = 2;
        if (CKelvo* account = Account()) {
            account->RequestLobbyServer();
        }
    }
    void CancelAccountRequests() override {
        if (CKelvo* account = Account()) {
            account->Cancel(true);
        }
    }
    int32_t GetFriendCount() override {
        CKelvo* account = Account();
        return account != nullptr ? account->friends().GetFriendCount() : 0;
    }
    void SetTournamentId(int32_t id) override {
        if (Hub() != nullptr) {
            Hub()->SetTournamentId(id);
        }
    }

    // --- User component: a request the account cannot send counts as one answered without a reply, so that
    // the sign-in goes on without that picture or text ---
    void RequestUserByName(const std::string& name) override {
        CKelvo* account = Account();
        // A missing account and a request the account refuses are treated alike: both arrive as
        // not sent, and the progress moves one past kStateUserRecordSent.
        NoteSent(account != nullptr && account->RequestUserByName(name), CKelvo::kStateUserRecordSent);
    }
    void RequestUserAvatar() override {
        CKelvo* account = Account();
        // The avatar is asked for by the id of the last user record, so the reply to
        // RequestUserByName has to be in before this call.
        NoteSent(account != nullptr && account->RequestUserAvatar(account->lastUserRecordId()),
                 CKelvo::kStateAvatarSent);
    }
    // An empty reply counts as none, so the caller gets either nothing or a text with at least one
    // character.
    std::optional<std::string> GetAvatarReply() override {
        const CKelvo* account = Account();
        if (account == nullptr || account->lastAvatarReply().empty()) {
            return std::nullopt;
        }
        return account->lastAvatarReply();
    }
    void RequestOnlineUserCount() override {
        CKelvo* account = Account();
        // The component's send call counts as sent only when it returns 1.
        NoteSent(account != nullptr && account->user().sendGetOnlineUserCount() == 1, CKelvo::kStateFunction116Sent);
    }
    // Without an account the count is -1, which cannot be mistaken for nobody being online.
    int32_t GetOnlineUserCount() override {
        CKelvo* account = Account();
        return account != nullptr ? account->user().GetOnlineUserCount() : -1;
    }

    // --- Lobby ---
    void ConnectLobby() override {
        // Both objects are needed: the hub holds the lobby client, and the account supplies the
        // address, name, id and login value it is built from. The account therefore has to have
        // its lobby server address before this call.
        COnlineHub* hub = Hub();
        CKelvo* account = Account();
        if (hub == nullptr || account == nullptr) {
            return;
        }
        // The match services are created here, and they get the player's name before the lobby
        // connects. MatchWeb finds its component through them.
        hub->CreateMatchServices().matchWeb().SetUser(account->displayName().c_str());
        auto lobby = std::make_unique<CLobbySkin>(account->lobbyServerAddress(), account->displayName(),
                                                  account->userId(), account->loginValue(), kLobbyClientVersion);
        lobby->SetUserName(account->displayName());
        // Ownership passes to the hub here. The local pointer must not be used after the move, so
        // the steps below reach the client through GetLobby.
        hub->SetLobby(std::move(lobby));
        hub->GetLobby().SetLobbyState(CLobbySkin::kStateConnecting, CLobbySkin::kStateIdle);
        hub->GetLobby().Connect();
    }
    int32_t GetLobbyConnectionState() override {
        // A missing hub reads as a failed connection, so that a caller polling this state gets an
        // end instead of waiting on.
        if (Hub() == nullptr) {
            return kLobbyFailed;
        }
        switch (Hub()->GetLobby().GetRequestState()) {
        case CLobbySkin::kRequestSucceeded:
            return kLobbyConnected;
        case CLobbySkin::kRequestFailed:
            return kLobbyFailed;
        default:
            // 0 covers a request that has neither succeeded nor failed.
            return 0;
        }
    }
    void RequestUserRooms(const std::string& userName) override {
        if (Hub() != nullptr) {
            Hub()->GetLobby().SetLobbyState(CLobbySkin::kStateRoomListA, CLobbySkin::kStateInLobby);
            Hub()->GetLobby().FindRoomOfPlayer(userName);
        }
    }
    void DeleteLobby() override {
        if (Hub() != nullptr) {
            // A default-built client takes the old one's place instead of null, because GetLobby
            // hands out a reference that its callers use without a check.
            Hub()->SetLobby(std::make_unique<CLobbySkin>());
        }
    }
    // The leading :: picks the free function; without it the method would call itself without end.
    void SendMatchInvite() override { ::SendMatchInvite(); }

    // --- Match web component ---
    int32_t GetWebRequestState() override {
        CMatchWebComponent* web = MatchWeb();
        // Without the component the state is an error, so a caller polling for a reply sees the
        // request end. The request methods below do nothing in that case.
        return web != nullptr ? web->GetRequestState() : kWebError;
    }
    void RequestTournamentInfo(int32_t tournamentId, int32_t status, int32_t offset) override {
        if (CMatchWebComponent* web = MatchWeb()) {
            web->RequestRanking(tournamentId, status, offset);
        }
    }
    void RequestTournamentList(int32_t status) override {
        if (CMatchWebComponent* web = MatchWeb()) {
            web->RequestTournaments(status);
        }
    }
    // The prizes waiting for the player are the service's tournament-match records (function 171, answered
    // in request state 12); claiming them sends the ids of every listed one (function 172, state 14).
    void RequestPrizes() override {
        if (CMatchWebComponent* web = MatchWeb()) {
            web->RequestTournamentMatches();
        }
    }
    void ClaimPrizes() override {
        if (CMatchWebComponent* web = MatchWeb()) {
            web->RequestTournamentMatchDetails();
        }
    }
    void ReportXpPrize(int32_t amount) override {
        if (CMatchWebComponent* web = MatchWeb()) {
            web->UploadExperience(amount);
        }
    }
    int32_t GetLeaderCount() override {
        CMatchWebComponent* web = MatchWeb();
        return web != nullptr ? static_cast<int32_t>(web->GetLeaderboard().size()) : 0;
    }
    std::string GetLeaderName(int32_t index) override {
        CMatchWebComponent* web = MatchWeb();
        const match_web::LeaderboardEntry* entry = web != nullptr ? web->GetLeaderboardEntry(index) : nullptr;
        return entry != nullptr ? entry->name : std::string();
    }
    int32_t GetLeaderValue(int32_t index) override {
        CMatchWebComponent* web = MatchWeb();
        const match_web::LeaderboardEntry* entry = web != nullptr ? web->GetLeaderboardEntry(index) : nullptr;
        // An index without an entry reads 0, the same as an entry whose first value is 0;
        // GetLeaderCount gives the valid range.
        return entry != nullptr ? entry->values[0] : 0;
    }
    int32_t GetPlayerRank() override {
        CMatchWebComponent* web = MatchWeb();
        // -1 stands for no rank when the component is missing.
        return web != nullptr ? web->GetTournamentRank() : -1;
    }
    // The player's own ranking: its ratio pair, and the three values before it (the ticker shows the first and
    // the third's share of the second). Unknown values read 0, which skips their ticker texts.
    void GetValuePair(int32_t& first, int32_t& second) override {
        // Both outputs are written with or without a component, so the caller need not set them
        // beforehand.
        CMatchWebComponent* web = MatchWeb();
        first = web != nullptr ? web->GetOwnStat(match_web::OwnRanking::kRatioNumerator) : 0;
        second = web != nullptr ? web->GetOwnStat(match_web::OwnRanking::kRatioDenominator) : 0;
    }
    void GetValueTriple(int32_t& first, int32_t& second, int32_t& third) override {
        CMatchWebComponent* web = MatchWeb();
        first = web != nullptr ? web->GetOwnStat(match_web::OwnRanking::kTripleFirst) : 0;
        // The three values lie in consecutive slots that begin at kTripleFirst, so that order must
        // be kept in OwnRanking.
        second = web != nullptr ? web->GetOwnStat(match_web::OwnRanking::kTripleFirst + 1) : 0;
        third = web != nullptr ? web->GetOwnStat(match_web::OwnRanking::kTripleFirst + 2) : 0;
    }
    int32_t GetTournamentCount() override {
        CMatchWebComponent* web = MatchWeb();
        return web != nullptr ? static_cast<int32_t>(web->GetTournaments().size()) : 0;
    }
    int32_t GetTournamentId(int32_t index) override {
        const match_web::Tournament* tournament = Tournament(index);
        // 0 stands for no tournament at that index.
        return tournament != nullptr ? tournament->id : 0;
    }
    std::string GetTournamentName(int32_t index) override {
        const match_web::Tournament* tournament = Tournament(index);
        return tournament != nullptr ? tournament->name : std::string();
    }
    int32_t GetTournamentEntryCount(int32_t index) override {
        const match_web::Tournament* tournament = Tournament(index);
        return tournament != nullptr ? tournament->values[0] : 0;
    }
    // Searches in list order and gives the first match, or -1 when the id is not listed. The index
    // belongs to the list as it stands now, so it should be looked up again after the list has
    // been requested anew.
    int32_t FindTournamentIndex(int32_t tournamentId) override {
        for (int32_t index = 0; index < GetTournamentCount(); ++index) {
            if (GetTournamentId(index) == tournamentId) {
                return index;
            }
        }
        return -1;
    }
    int32_t GetPrizeCount() override {
        CMatchWebComponent* web = MatchWeb();
        return web != nullptr ? static_cast<int32_t>(web->GetTournamentMatches().size()) : 0;
    }
    // Out of range: a prize of no kind, which the hand-out skips.
    SPrize GetPrize(int32_t index) override {
        SPrize prize;
        prize.kind = -1;
        CMatchWebComponent* web = MatchWeb();
        // The range is checked before the cast below, which would turn a negative index into a
        // huge one.
        if (web == nullptr || index < 0 || index >= GetPrizeCount()) {
            return prize;
        }
        const match_web::TournamentMatch& record = web->GetTournamentMatches()[static_cast<size_t>(index)];
        prize.id = record.numbers[match_web::TournamentMatch::kPrizeId];
        prize.tournamentId = record.numbers[match_web::TournamentMatch::kPrizeTournament];
        prize.kind = record.numbers[match_web::TournamentMatch::kPrizeKind];
        prize.amount = record.value;
        return prize;
    }
    void SetAvatarTexture(const vantor::Ptr<vantor::video::ITexture>& texture) override {
        if (GameMpManager* manager = GameMpManager::Get()) {
            manager->SetOwnAvatarTexture(texture);
        }
    }

    // --- Back end ---
    void SetupBackEndLogin() override {
        if (ConclaveManager* backEnd = ConclaveManager::Get()) {
            // Passes on the hub's login fields as they are at this moment, so the fields have to
            // be filled before this call, and the call repeated if they change. Without a hub both
            // texts are empty.
            backEnd->Configure(GetLoginUserName(), GetLoginPassword());
        }
    }
    // The authorisation locates its service through the back end's configuration: that comes first, and the
    // authorisation starts once it is ready.
    bool IsAuthorizationDone() override {
        ConclaveManager* backEnd = ConclaveManager::Get();
        if (backEnd == nullptr) {
            return false;
        }
        if (m_authorizationWaitsForConfiguration && backEnd->GetConfiguration() != nullptr &&
            backEnd->GetConfiguration()->IsReady()) {
            // Cleared before sending, so that later calls do not send the authorisation again.
            m_authorizationWaitsForConfiguration = false;
            SendAuthorization(*backEnd);
        }
        // True only for an authorisation that finished without failing; a failed one is reported
        // by IsAuthorizationFailed.
        return backEnd->GetAuthentication() != nullptr && backEnd->GetAuthentication()->IsDone() &&
               !backEnd->GetAuthentication()->IsFailed();
    }
    bool IsAuthorizationFailed() override {
        const ConclaveManager* backEnd = ConclaveManager::Get();
        if (backEnd == nullptr) {
            return true;
        }
        // While the authorisation waits it has not been sent, so only the configuration can fail,
        // and a configuration that is gone counts as failed too. Otherwise the caller would wait
        // for a request that never goes out.
        if (m_authorizationWaitsForConfiguration) {
            return backEnd->GetConfiguration() == nullptr || backEnd->GetConfiguration()->IsFailed();
        }
        // No authentication object means nothing has been sent yet, which is not a failure.
        return backEnd->GetAuthentication() != nullptr && backEnd->GetAuthentication()->IsFailed();
    }
    void StartAuthorization() override {
        ConclaveManager* backEnd = ConclaveManager::Get();
        if (backEnd == nullptr) {
            return;
        }
        CYsolde* configuration = backEnd->GetConfiguration();
        // An existing configuration is reused, even one that is still loading; a new one is
        // initialised once, here.
        if (configuration == nullptr) {
            configuration = &backEnd->CreateConfiguration();
            configuration->Initialize();
        }
        // Leaves the sending to IsAuthorizationDone. With the configuration already there, the
        // authorisation goes out within this call.
        if (!configuration->IsReady()) {
            m_authorizationWaitsForConfiguration = true;
            return;
        }
        SendAuthorization(*backEnd);
    }
    void StartStorageClient() override {
        if (ConclaveManager* backEnd = ConclaveManager::Get()) {
            // CreateStorage puts a new handler in place of the old one, so pointers to the earlier
            // handler must not be kept across this call.
            backEnd->CreateStorage().Initialize();
        }
    }
    SRequestOutcome GetStorageOutcome() override {
        const ConclaveManager* backEnd = ConclaveManager::Get();
        const CQuorra* storage = backEnd != nullptr ? backEnd->GetStorage() : nullptr;
        if (storage == nullptr) {
            return {false, true, 0};
        }
        SRequestOutcome outcome;
        outcome.failed = storage->IsLastFailed();
        outcome.httpStatus = storage->GetLastError();
        // Done needs a storage that has not failed, is ready and is idle, so a request still
        // running keeps it false. Done and failed are therefore never both true.
        outcome.done = !outcome.failed && storage->IsStorageReady() && storage->IsIdle();
        return outcome;
    }
    void RequestStatsRecord() override {
        if (CQuorra* storage = Storage()) {
            storage->QueueReadStatistics(nullptr);
        }
    }
    void RequestUnlockRecord() override {
        if (CQuorra* storage = Storage()) {
            storage->QueueReadProfile();
        }
    }
    std::string GetStorageReply() override {
        const CQuorra* storage = Storage();
        return storage != nullptr ? storage->GetStatisticsText() : std::string();
    }
    void QueueUnlockRecordUpload() override {
        if (CQuorra* storage = Storage()) {
            storage->QueueWriteProfile(-1);
        }
    }
    // The manager keeps one storage handler at all times: a fresh one replaces the signed-in one.
    void DeleteStorageClient() override {
        if (ConclaveManager* backEnd = ConclaveManager::Get()) {
            // The replacement is not initialised here; StartStorageClient does that for the next
            // sign-in, with a handler of its own.
            backEnd->CreateStorage();
        }
    }

    // --- Prize tables ---
    int32_t CountLockedEntries(int32_t kind) override {
        const GameMpManager* manager = GameMpManager::Get();
        if (manager == nullptr) {
            return 0;
        }
        // The kind numbers are the same as in UnlockEntry, so a new table needs a case in both. An
        // unknown kind has nothing locked.
        switch (kind) {
        case 1:
            return manager->CountLockedWeapons();
        case 2:
            return manager->CountLockedPerks();
        case 3:
            return manager->CountLockedAddOns();
        case 4:
            return manager->CountLockedKillSignatures();
        case 5:
            return manager->CountLockedKillchains();
        case 6:
            return manager->CountLockedItems();
        default:
            return 0;
        }
    }
    // Hands n on to the manager's unlock call for the table that kind selects, and gathers what
    // the call gives back. For kinds 1, 2, 3 and 6 the call returns the frame to show, while kinds
    // 4 and 5 use the fixed frames. An unknown kind or a missing manager unlocks nothing and
    // returns the prize with its default values.
    SUnlockedPrize UnlockEntry(int32_t kind, int32_t n) override {
        // The frames of the two tables whose entries have no picture of their own.
        constexpr int32_t kKillSignatureFrame = 800;
        constexpr int32_t kKillchainFrame = 801;
        SUnlockedPrize prize;
        GameMpManager* manager = GameMpManager::Get();
        if (manager == nullptr) {
            return prize;
        }
        // These refer to fields of prize, so what the manager writes through them is returned with
        // it.
        int32_t& value = prize.trackValue;
        int32_t& category = prize.trackCategory;
        switch (kind) {
        case 1:
            prize.frame = manager->UnlockWeaponPrize(n, value, category);
            break;
        case 2:
            prize.frame = manager->UnlockPerkPrize(n, value, category);
            break;
        case 3:
            prize.frame = manager->UnlockAddOnPrize(n, value, category);
            break;
        case 4:
            manager->UnlockKillSignaturePrize(n, value, category);
            prize.frame = kKillSignatureFrame;
            break;
        case 5:
            manager->UnlockKillchainPrize(n, value, category);
            prize.frame = kKillchainFrame;
            break;
        case 6:
            prize.frame = manager->UnlockItemPrize(n, value, category);
            break;
        default:
            break;
        }
        return prize;
    }

private:
    // Not cached: each call asks for the current hub, and the callers test the result for null
    // before using it.
    static COnlineHub* Hub() { return COnlineHub::Get(); }
    // Null when either the hub or its account is missing, so one test covers both.
    static CKelvo* Account() { return Hub() != nullptr ? Hub()->GetKelvo() : nullptr; }
    // Null while the hub has no match services. ConnectLobby creates them, so a web request made
    // before that may be dropped.
    static CMatchWebComponent* MatchWeb() {
        CMatchServices* services = Hub() != nullptr ? Hub()->GetMatchServices() : nullptr;
        return services != nullptr ? &services->matchWeb() : nullptr;
    }
    // The manager is const here, but the handler it returns is not, so the callers can queue
    // requests on it.
    static CQuorra* Storage() {
        const ConclaveManager* backEnd = ConclaveManager::Get();
        return backEnd != nullptr ? backEnd->GetStorage() : nullptr;
    }
    const match_web::Tournament* Tournament(int32_t index) {
        CMatchWebComponent* web = MatchWeb();
        return web != nullptr ? web->GetTournament(index) : nullptr;
    }
    // Records the outcome of a user request whose "sent" state is progress; the state after it
    // means "answered". A request that went out leaves the progress alone, for the sign-in to set
    // through SetAccountProgress. One that did not is moved on at once: for a "sent" state of 5
    // the progress becomes 6.
    void NoteSent(bool sent, int32_t progress) {
        m_unsent = !sent;
        m_unsentProgress = progress;
        if (!sent) {
            // Also when the sign-in does not set the progress itself.
            m_progress = progress + 1;
            if (CKelvo* account = Account()) {
                // Kept in step with m_progress, since GetAccountProgress may answer from the
                // account's state.
                account->SetState(progress + 1, CKelvo::kStateIdle);
            }
        }
    }

    // The authentication object is created and initialised on first use and reused afterwards, so
    // a repeated sign-in sends another request through the same object. The callers make sure that
    // the configuration is ready first.
    static void SendAuthorization(ConclaveManager& backEnd) {
        CTollan* authorization = backEnd.GetAuthentication();
        if (authorization == nullptr) {
            authorization = &backEnd.CreateAuthentication();
            authorization->Initialize();
        }
        authorization->SendAuthorize();
    }

    // The step reached: 0 before a sign-in, 1 from SignIn, 2 from RequestLobbyServer, then
    // whatever SetAccountProgress or NoteSent puts here.
    int32_t m_progress = 0;
    // The last user request could not be sent: its progress counts as answered.
    bool m_unsent = false;
    // The "sent" state of the last user request; it has a meaning only while m_unsent is set.
    int32_t m_unsentProgress = 0;
    // The authorisation waits for the back end's configuration, asked for by StartAuthorization.
    bool m_authorizationWaitsForConfiguration = false;
    // The answers this side gives for requests the component lacks; -1 when the component's state holds.
    int32_t m_webStateOverride = -1;
};

} // namespace

// The caller owns the result, which starts at step 0 with no unsent request and no authorisation
// waiting. These values belong to the object, so a second object knows nothing of a sign-in begun
// through the first.
std::unique_ptr<IOnlineSignInServices> MakeOnlineSignInServices() {
    return std::make_unique<CGameSignInServices>();
}
