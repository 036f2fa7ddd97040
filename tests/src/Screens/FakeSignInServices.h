/*
 * Implements the sign-in's service interface without a network, from public fields that a test
 * sets and reads directly. Two numbers carry the flow: webState, which each match web request
 * overwrites, and progress, which moves through the account exchanges. Because an answer is in
 * place when a request returns, the sign-in can be stepped update by update without waiting. The
 * call record and the teardown flags belong to the test, so they can be read after this object is
 * gone.
 */
#pragma once

// The online services as the sign-in sees them, scripted by the test: every request is answered at once with
// the request state the test chose (a success unless it set another), and the user exchanges answer when the
// sign-in next asks for the account's progress. What the sign-in asked is recorded, in order.

#include "Screens/OnlineSignInServices.h"

#include "vantor/video/ITexture.h"

#include <map>
#include <string>
#include <vector>

namespace signintest {

// Not every call reaches the call record: xp reports, unlocks, config resets and teardown have
// fields of their own, and plain getters leave no trace.
class FakeSignInServices : public IOnlineSignInServices {
public:
    // The calls go to a record the test keeps, so that it can read them once the sign-in and these are gone.
    explicit FakeSignInServices(std::vector<std::string>& callRecord) : calls(callRecord) {}

    // --- What the test sets ---
    bool configReady = true;
    bool newerVersion = false;
    bool configPending = false;
    // ResetConfigStatus puts this back to 0, so a test that needs the status again has to set it
    // again.
    int32_t configStatus = 0;
    std::string userName = "ann";
    std::string password = "secret";
    // The sign-in's error id once it ends.
    int32_t signInError = 0;
    // Returned whether or not ConnectLobby was called; set another state to play a lobby that is
    // not connected.
    int32_t lobbyAnswer = kLobbyConnected;
    // The answers of the match web requests by kind; a request of another kind gets the success state.
    int32_t infoAnswer = kWebInfoReceived;
    // Becomes webState when the list is requested; a test makes that request fail by putting
    // another state here.
    int32_t tournamentsAnswer = kWebTournamentsReceived;
    int32_t prizesAnswer = kWebPrizesReceived;
    // Runs in parallel with leaderValues. The count comes from this list alone, so both must have
    // the same length.
    std::vector<std::string> leaders = {"lea"};
    std::vector<int32_t> leaderValues = {70};
    int32_t playerRank = 0;
    struct STournament {
        int32_t id;
        std::string name;
        int32_t entries;
    };
    std::vector<STournament> tournaments = {{5, "Cup", 3}};
    std::vector<SPrize> prizes;
    // Empty means that no reply has come, and asking for the avatar does not change that; the test
    // supplies the reply itself.
    std::optional<std::string> avatarReply;
    int32_t playersOnline = 12;
    // Read when the authorization starts, so it has to be set before that for IsAuthorizationDone
    // to stay false.
    bool authorizationFails = false;
    SRequestOutcome storageAnswer{true, false, 200};
    // Locked entries by prize kind.
    std::map<int32_t, int32_t> locked;
    int32_t friends = 3;

    // --- What the sign-in did ---
    std::vector<std::string>& calls;
    // Stays at -1 until the first match web request.
    int32_t webState = -1;
    int32_t progress = 0;
    int32_t configResets = 0;
    std::vector<int32_t> xpReported;
    std::vector<int32_t> unlockedKinds;
    vantor::Ptr<vantor::video::ITexture> avatar;
    // What "PopState" tears down, kept where the test reads it after the state and these services are gone.
    struct STeardown {
        bool cancelled = false;
        bool lobbyDeleted = false;
        bool storageDeleted = false;
    };
    // May stay null; the methods that tear things down then do nothing.
    STeardown* teardown = nullptr;

    bool IsServerConfigReady() override { return configReady; }
    bool IsNewerVersionPublished() override { return newerVersion; }
    bool IsConfigRequestPending() override { return configPending; }
    int32_t GetConfigStatus() override { return configStatus; }
    void ResetConfigStatus() override {
        ++configResets;
        configStatus = 0;
    }

    std::string GetLoginUserName() override { return userName; }
    std::string GetLoginPassword() override { return password; }
    // Clears the very field the test filled, so the test can see there whether the login was
    // dropped.
    void ClearLoginUserName() override { userName.clear(); }
    void ClearLoginPassword() override { password.clear(); }
    void SaveLoginInfo() override { calls.emplace_back("save login"); }
    bool HasAccount() override { return true; }
    // Ends at once: progress becomes 1 and the scripted error takes the place of the initial -1.
    void SignIn(const std::string& name, const std::string& secret) override {
        calls.push_back("sign in " + name + " " + secret);
        progress = 1;
        m_accountError = signInError;
    }
    int32_t GetAccountError() override { return m_accountError; }
    // Success and failure both count as finished; only GetAccountError tells them apart.
    int32_t GetAccountStatus() override { return kAccountFinished; }
    // Reading has a side effect: after SetAccountProgress(4) the first read moves to 5, and later
    // reads stay at 5. Other values, such as the 2 set by RequestLobbyServer, do not move by
    // themselves.
    int32_t GetAccountProgress() override {
        // A sent exchange (4, 6, 8) is answered when next asked.
        if (progress == 4 || progress == 6 || progress == 8) {
            ++progress;
        }
        return progress;
    }
    void SetAccountProgress(int32_t value) override { progress = value; }
    void RequestLobbyServer() override {
        calls.emplace_back("lobby server");
        progress = 2;
    }
    // Leaves only a flag in the test's teardown record, with no entry among the calls.
    void CancelAccountRequests() override {
        if (teardown != nullptr) {
            teardown->cancelled = true;
        }
    }
    int32_t GetFriendCount() override { return friends; }
    void SetTournamentId(int32_t id) override { calls.push_back("tournament " + std::to_string(id)); }

    void RequestUserByName(const std::string& name) override { calls.push_back("user " + name); }
    void RequestUserAvatar() override { calls.emplace_back("avatar"); }
    std::optional<std::string> GetAvatarReply() override { return avatarReply; }
    void RequestOnlineUserCount() override { calls.emplace_back("players online"); }
    int32_t GetOnlineUserCount() override { return playersOnline; }

    // Only recorded; the connection state comes from lobbyAnswer.
    void ConnectLobby() override { calls.emplace_back("connect lobby"); }
    int32_t GetLobbyConnectionState() override { return lobbyAnswer; }
    void RequestUserRooms(const std::string& name) override { calls.push_back("rooms of " + name); }
    void DeleteLobby() override {
        if (teardown != nullptr) {
            teardown->lobbyDeleted = true;
        }
    }
    void SendMatchInvite() override { calls.emplace_back("send invite"); }

    int32_t GetWebRequestState() override { return webState; }
    // The arguments are recorded in order, so a request for id 5, status 1 and offset 0 reads
    // "info 5 1 0".
    void RequestTournamentInfo(int32_t id, int32_t status, int32_t offset) override {
        calls.push_back("info " + std::to_string(id) + " " + std::to_string(status) + " " + std::to_string(offset));
        webState = infoAnswer;
    }
    void RequestTournamentList(int32_t status) override {
        calls.push_back("tournament list " + std::to_string(status));
        webState = tournamentsAnswer;
    }
    void RequestPrizes() override {
        calls.emplace_back("prizes");
        webState = prizesAnswer;
    }
    // Always succeeds and leaves the prize list as it is, so GetPrizeCount gives the same number
    // afterwards.
    void ClaimPrizes() override {
        calls.emplace_back("claim");
        webState = kWebClaimReceived;
    }
    // The amount goes to xpReported and not to the call record, so a test can compare the numbers
    // directly.
    void ReportXpPrize(int32_t amount) override {
        xpReported.push_back(amount);
        webState = kWebXpReportReceived;
    }
    int32_t GetLeaderCount() override { return static_cast<int32_t>(leaders.size()); }
    // at() throws on an index outside the list, so a wrong index fails the test instead of reading
    // stray memory.
    std::string GetLeaderName(int32_t index) override { return leaders.at(static_cast<size_t>(index)); }
    int32_t GetLeaderValue(int32_t index) override { return leaderValues.at(static_cast<size_t>(index)); }
    int32_t GetPlayerRank() override { return playerRank; }
    void GetValuePair(int32_t& first, int32_t& second) override {
        first = 0;
        second = 0;
    }
    void GetValueTriple(int32_t& first, int32_t& second, int32_t& third) override {
        first = 0;
        second = 0;
        third = 0;
    }
    int32_t GetTournamentCount() override { return static_cast<int32_t>(tournaments.size()); }
    int32_t GetTournamentId(int32_t index) override { return tournaments.at(static_cast<size_t>(index)).id; }
    std::string GetTournamentName(int32_t index) override { return tournaments.at(static_cast<size_t>(index)).name; }
    int32_t GetTournamentEntryCount(int32_t index) override {
        return tournaments.at(static_cast<size_t>(index)).entries;
    }
    // Gives the first match, or -1 if there is none: with the default list, 5 gives 0 and 6 gives
    // -1.
    int32_t FindTournamentIndex(int32_t id) override {
        for (size_t index = 0; index < tournaments.size(); ++index) {
            if (tournaments[index].id == id) {
                return static_cast<int32_t>(index);
            }
        }
        return -1;
    }
    int32_t GetPrizeCount() override { return static_cast<int32_t>(prizes.size()); }
    SPrize GetPrize(int32_t index) override { return prizes.at(static_cast<size_t>(index)); }
    void SetAvatarTexture(const vantor::Ptr<vantor::video::ITexture>& texture) override { avatar = texture; }

    void SetupBackEndLogin() override { calls.emplace_back("back end login"); }
    bool IsAuthorizationDone() override { return m_authorized; }
    bool IsAuthorizationFailed() override { return authorizationFails; }
    // Finishes within the call, or never if the test chose a failure.
    void StartAuthorization() override { m_authorized = !authorizationFails; }
    void StartStorageClient() override { calls.emplace_back("storage"); }
    SRequestOutcome GetStorageOutcome() override { return storageAnswer; }
    void RequestStatsRecord() override { calls.emplace_back("stats record"); }
    void RequestUnlockRecord() override { calls.emplace_back("unlock record"); }
    std::string GetStorageReply() override { return {}; }
    void QueueUnlockRecordUpload() override { calls.emplace_back("upload unlocks"); }
    void DeleteStorageClient() override {
        if (teardown != nullptr) {
            teardown->storageDeleted = true;
        }
    }

    // A kind the test did not set is added with 0, so it has nothing locked.
    int32_t CountLockedEntries(int32_t kind) override { return locked[kind]; }
    // Takes one off the count without a lower limit, so the caller has to check CountLockedEntries
    // first. The result depends only on the kind: kind 2 gives 102, 1002 and 28002, which lets a
    // test recognise it.
    SUnlockedPrize UnlockEntry(int32_t kind, int32_t /*n*/) override {
        --locked[kind];
        unlockedKinds.push_back(kind);
        return {100 + kind, 1000 + kind, 28000 + kind};
    }

private:
    // Holds -1 until SignIn copies signInError here, so an error the test has scripted does not
    // show too early.
    int32_t m_accountError = -1;
    bool m_authorized = false;
};

} // namespace signintest
