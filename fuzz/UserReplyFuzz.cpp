// The user component's reply readers from arbitrary bytes: the first byte picks the function, the rest
// is its payload. Every text, list and subject stays within its limit.
#include "BKXPlayer/src/Online/BKXPlayerUser.h"
#include "FuzzProperty.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Feeds one reply to a user object that lives as long as the process, so the limits are checked on
// top of whatever earlier inputs left in it. The order of this table is part of the seed format:
// seeds pick an entry by index, and inserting one shifts every function after it.
constexpr std::array<int, 22> kUserReplyFunctions = {53, 58, 63, 64, 65,  67,  69,  70,  81,  84,  88,
                                                     89, 90, 98, 99, 101, 103, 116, 204, 205, 217, 219};

} // namespace

int FuzzUserReply(const uint8_t* data, std::size_t size) {
    // The selector must exist before data[0] is read; a one-byte input passes and gives an empty
    // payload.
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    static BKXPlayerUser user;
    // One byte makes both choices: 7 gives mode 3 and function 70, 29 gives mode 1 and function
    // 70.
    user.SetReplyMode(data[0] % 4);
    const int function = kUserReplyFunctions[data[0] % kUserReplyFunctions.size()];
    user.ReadReply(function, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    RequireProperty(user.GetSubject().size() <= BKXPlayerUser::kSubjectLimit, "the subject is bounded");
    RequireProperty(user.GetNamePairs().size() <= BKXPlayerUser::kMaxFields &&
                        user.GetShortNamePairs().size() <= BKXPlayerUser::kMaxFields,
                    "the lists are bounded");
    RequireProperty(user.GetOwnUser().avatar.size() <= BKXPlayerUser::kShortTextLimit &&
                        user.GetOtherUser().title.size() <= BKXPlayerUser::kShortTextLimit &&
                        user.GetReplyCode().size() <= BKXPlayerUser::kCodeLimit,
                    "the user texts are bounded");
    for (const std::string& text : user.GetProfile().texts) {
        RequireProperty(text.size() <= BKXPlayerUser::kTextLimit, "the profile texts are bounded");
    }
    return 0;
}
