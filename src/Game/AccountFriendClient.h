#pragma once

#include "Screens/OnlineFriendClient.h"

// The match screens' friend services over the signed-in account of the online hub: the friend list its
// friend component parsed last and its add-friend request. It looks the account up on every call, so it can
// stay installed while the hub makes and drops its account; without one nobody is a friend and a request
// goes nowhere.
class CAccountFriendClient : public IOnlineFriendClient {
public:
    int32_t GetFriendCount() const override;
    const char* GetFriendName(int32_t index) const override;
    void sendAddUserFriend(const char* name, const char* message, bool byName) override;

    // The one the application installs while its online hub runs.
    static CAccountFriendClient& Get();
};
