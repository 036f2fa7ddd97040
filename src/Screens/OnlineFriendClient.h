#pragma once

#include <cstdint>

// The online client's friend services that the match screens use: the friend list it last parsed and the
// add-friend request. The application installs one when an online client runs; without one nobody is a friend
// and a request goes nowhere.
class IOnlineFriendClient {
public:
    virtual ~IOnlineFriendClient() = default;

    virtual int32_t GetFriendCount() const = 0;
    // The friend's name, or null outside the list.
    virtual const char* GetFriendName(int32_t index) const = 0;
    // Asks the service to befriend the user (by name when byName is set), with the message or none.
    virtual void sendAddUserFriend(const char* name, const char* message, bool byName) = 0;
};

IOnlineFriendClient* GetOnlineFriendClient();
// The client stays the installer's; it clears it before it goes.
void SetOnlineFriendClient(IOnlineFriendClient* client);
// A friend of that name is in the list, letters compared without case.
bool IsOnlineFriend(const char* name);
