/*
 * Keeps one friend client pointer for the whole program and looks names up through it. The pointer
 * is not owned here; while it is null, as at the start, IsOnlineFriend answers false.
 */
#include "Screens/OnlineFriendClient.h"

#include <strings.h>

namespace {

IOnlineFriendClient* s_friendClient = nullptr;

} // namespace

IOnlineFriendClient* GetOnlineFriendClient() {
    return s_friendClient;
}

void SetOnlineFriendClient(IOnlineFriendClient* client) {
    s_friendClient = client;
}

bool IsOnlineFriend(const char* name) {
    const IOnlineFriendClient* client = s_friendClient;
    if (client == nullptr || name == nullptr) {
        return false;
    }
    // Entries without a name are skipped.
    for (int32_t index = 0; index < client->GetFriendCount(); ++index) {
        const char* friendName = client->GetFriendName(index);
        if (friendName != nullptr && strcasecmp(friendName, name) == 0) {
            return true;
        }
    }
    return false;
}
