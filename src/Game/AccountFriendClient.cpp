/*
 * Forwards the match screens' friend calls to the friend component of the hub's current account.
 * One helper finds that component, and each forwarding method turns a null from it into 0, null or
 * no action.
 */
#include "Game/AccountFriendClient.h"

#include "Multiplayer/COnlineHub.h"

namespace {

// The result points into the account, so callers use it within one call and keep no copy.
BKXPlayerUserFriend* AccountFriends() {
    COnlineHub* hub = COnlineHub::Get();
    CKelvo* account = hub != nullptr ? hub->GetKelvo() : nullptr;
    return account != nullptr ? &account->friends() : nullptr;
}

} // namespace

int32_t CAccountFriendClient::GetFriendCount() const {
    const BKXPlayerUserFriend* friends = AccountFriends();
    return friends != nullptr ? friends->GetFriendCount() : 0;
}

const char* CAccountFriendClient::GetFriendName(int32_t index) const {
    const BKXPlayerUserFriend* friends = AccountFriends();
    return friends != nullptr ? friends->GetFriendName(index) : nullptr;
}

void CAccountFriendClient::sendAddUserFriend(const char* name, const char* message, bool byName) {
    if (BKXPlayerUserFriend* friends = AccountFriends()) {
        friends->sendAddUserFriend(name, message, byName);
    }
}

CAccountFriendClient& CAccountFriendClient::Get() {
    static CAccountFriendClient client;
    return client;
}
