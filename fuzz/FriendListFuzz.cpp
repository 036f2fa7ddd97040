// The friend list reader from arbitrary bytes: the whole input is the reply payload. The list never
// holds more friends than the payload has fields, and every text stays within its limit.
#include "BKXPlayer/src/Online/BKXPlayerUserFriend.h"
#include "FuzzProperty.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

int FuzzFriendList(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    static BKXPlayerUserFriend friends;
    const std::string_view payload(reinterpret_cast<const char*>(data), size);
    friends.ParseFriendList(payload);
    const auto fields = static_cast<size_t>(std::count(payload.begin(), payload.end(), '|')) + 1;
    RequireProperty(static_cast<size_t>(friends.GetFriendCount()) == friends.GetFriends().size(),
                    "the count is the list's length");
    RequireProperty(friends.GetFriends().size() <= fields, "no more friends than fields");
    for (const BKXPlayerUserFriend::Friend& entry : friends.GetFriends()) {
        RequireProperty(entry.id.size() <= BKXPlayerUserFriend::kTextLimit &&
                            entry.name.size() <= BKXPlayerUserFriend::kTextLimit &&
                            entry.code.size() <= BKXPlayerUserFriend::kCodeLimit &&
                            entry.shortText10.size() <= BKXPlayerUserFriend::kShortTextLimit,
                        "friend texts are bounded");
    }
    RequireProperty(friends.GetFriendName(friends.GetFriendCount()) == nullptr, "no friend past the list");
    return 0;
}
