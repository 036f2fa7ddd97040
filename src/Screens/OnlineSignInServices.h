#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vantor::video {
class ITexture;
}

// What the online sign-in asks of the online services, one call per question or request: the server
// configuration, the player's account, the lobby client, the match web component with its tournaments and
// prizes, the back-end storage and the multiplayer manager's prize tables. The sign-in only polls these;
// MakeOnlineSignInServices gives the running game's, tests give fakes that set the request states.
class IOnlineSignInServices {
public:
    virtual ~IOnlineSignInServices() = default;

    // --- Server configuration ---
    virtual bool IsServerConfigReady() = 0;
    virtual bool IsNewerVersionPublished() = 0;
    // While the configuration request runs.
    virtual bool IsConfigRequestPending() = 0;
    // How the configuration request ended; kConfigForcedUpdate when the server asks for an update.
    static constexpr int32_t kConfigForcedUpdate = 101;
    virtual int32_t GetConfigStatus() = 0;
    // The configuration is asked for again, unless the server asked for an update.
    virtual void ResetConfigStatus() = 0;

    // --- The session's login fields and the account ---
    virtual std::string GetLoginUserName() = 0;
    virtual std::string GetLoginPassword() = 0;
    virtual void ClearLoginUserName() = 0;
    virtual void ClearLoginPassword() = 0;
    virtual void SaveLoginInfo() = 0;
    virtual bool HasAccount() = 0;
    // Signs in with these credentials (the password cut at 16 characters, never logged); progress 1.
    virtual void SignIn(const std::string& userName, const std::string& password) = 0;
    // -1 while the sign-in runs, 0 when it succeeded, else the service's error id.
    virtual int32_t GetAccountError() = 0;
    // kAccountFinished once the account's request chain has ended.
    static constexpr int32_t kAccountFinished = 2;
    virtual int32_t GetAccountStatus() = 0;
    // Progress of the sign-in's exchanges: 1 signed in, 2 lobby address and friends known, 4 to 9 the
    // user record, avatar and players-online exchanges (odd values: answered).
    virtual int32_t GetAccountProgress() = 0;
    virtual void SetAccountProgress(int32_t progress) = 0;
    virtual void RequestLobbyServer() = 0;
    virtual void CancelAccountRequests() = 0;
    virtual int32_t GetFriendCount() = 0;
    virtual void SetTournamentId(int32_t id) = 0;

    // --- The user component ---
    virtual void RequestUserByName(const std::string& name) = 0;
    virtual void RequestUserAvatar() = 0;
    // The avatar reply: a mark, then the picture in Base64; nothing when none came.
    virtual std::optional<std::string> GetAvatarReply() = 0;
    virtual void RequestOnlineUserCount() = 0;
    // -1 while unknown (its ticker text is skipped).
    virtual int32_t GetOnlineUserCount() = 0;

    // --- The lobby client and the match web observer ---
    // Replaces both with new ones for the signed-in account and connects the lobby.
    virtual void ConnectLobby() = 0;
    // kLobbyConnected, kLobbyFailed, or anything else while connecting.
    static constexpr int32_t kLobbyConnected = 2;
    static constexpr int32_t kLobbyFailed = 3;
    virtual int32_t GetLobbyConnectionState() = 0;
    // The lobby lists the rooms of that user (lobby state 5, 3).
    virtual void RequestUserRooms(const std::string& userName) = 0;
    // The match web observer and the lobby client go, their pointers cleared.
    virtual void DeleteLobby() = 0;
    // Sends the invitation accepted in the social views to its player.
    virtual void SendMatchInvite() = 0;

    // --- The match web component ---
    enum : int32_t {
        kWebInfoReceived = 1,
        kWebXpReportSent = 6,
        kWebXpReportReceived = 7,
        kWebTournamentsReceived = 10,
        kWebPrizesReceived = 12,
        kWebClaimReceived = 14,
        kWebError = 15,
    };
    virtual int32_t GetWebRequestState() = 0;
    virtual void RequestTournamentInfo(int32_t tournamentId, int32_t status, int32_t offset) = 0;
    virtual void RequestTournamentList(int32_t status) = 0;
    virtual void RequestPrizes() = 0;
    virtual void ClaimPrizes() = 0;
    virtual void ReportXpPrize(int32_t amount) = 0;
    // The last tournament information: its leaders (names and values) and the player's rank in it.
    virtual int32_t GetLeaderCount() = 0;
    virtual std::string GetLeaderName(int32_t index) = 0;
    virtual int32_t GetLeaderValue(int32_t index) = 0;
    virtual int32_t GetPlayerRank() = 0;
    // The information's two value groups, as the news ticker shows them.
    virtual void GetValuePair(int32_t& first, int32_t& second) = 0;
    virtual void GetValueTriple(int32_t& first, int32_t& second, int32_t& third) = 0;
    // The last tournament list.
    virtual int32_t GetTournamentCount() = 0;
    virtual int32_t GetTournamentId(int32_t index) = 0;
    virtual std::string GetTournamentName(int32_t index) = 0;
    virtual int32_t GetTournamentEntryCount(int32_t index) = 0;
    // -1 when the list holds no tournament of that id.
    virtual int32_t FindTournamentIndex(int32_t tournamentId) = 0;
    struct SPrize {
        int32_t id = 0;
        int32_t tournamentId = 0;
        int32_t kind = 0;
        int32_t amount = 0;
    };
    virtual int32_t GetPrizeCount() = 0;
    virtual SPrize GetPrize(int32_t index) = 0;
    virtual void SetAvatarTexture(const vantor::Ptr<vantor::video::ITexture>& texture) = 0;

    // --- The back-end storage ---
    virtual void SetupBackEndLogin() = 0;
    // The authorisation request exists and is done.
    virtual bool IsAuthorizationDone() = 0;
    virtual bool IsAuthorizationFailed() = 0;
    // Creates the authorisation request when missing and starts it.
    virtual void StartAuthorization() = 0;
    virtual void StartStorageClient() = 0;
    // How the storage client's current request stands.
    struct SRequestOutcome {
        bool done = false;
        bool failed = false;
        int32_t httpStatus = 0;
    };
    static constexpr int32_t kHttpNotFound = 404;
    virtual SRequestOutcome GetStorageOutcome() = 0;
    virtual void RequestStatsRecord() = 0;
    virtual void RequestUnlockRecord() = 0;
    // The text of the storage client's last reply.
    virtual std::string GetStorageReply() = 0;
    virtual void QueueUnlockRecordUpload() = 0;
    // The storage client and the second request object go; the authorisation stays.
    virtual void DeleteStorageClient() = 0;

    // --- The multiplayer manager's prize tables, by prize kind (1 weapons, 2 perks, 6 items, 3 add-ons,
    // 5 kill chains, 4 kill signatures) ---
    virtual int32_t CountLockedEntries(int32_t kind) = 0;
    struct SUnlockedPrize {
        int32_t frame = 0;
        int32_t trackValue = -1;
        int32_t trackCategory = -1;
    };
    // Unlocks the n-th locked entry of the kind's table.
    virtual SUnlockedPrize UnlockEntry(int32_t kind, int32_t n) = 0;
};

// The running game's services: the online hub and its clients, the back-end manager and the multiplayer manager.
std::unique_ptr<IOnlineSignInServices> MakeOnlineSignInServices();
