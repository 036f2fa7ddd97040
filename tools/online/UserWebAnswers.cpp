/*
 * Answers a set of web functions with fixed data. Reply takes the function number from field 1 of
 * the record, builds the payload with the web_replies helpers and returns it with a label for the
 * log, or returns nothing for a number it does not handle. The friend list, the user lookup, the
 * count of players online and the known avatar ids all draw on Friends(), so a change there
 * reaches all of them.
 */
#include "tools/online/UserWebAnswers.h"

#include "BKXPlayer/src/Online/Base64.h"
#include "tests/support/WebReplyRecords.h"
#include "tests/support/WebServiceStandIn.h"
#include "tools/vantor/PngFileWriter.h"

#include <cstdint>

namespace tools::online {
namespace {

namespace replies = vesk::testing::web_replies;

// The signed-in player's own record (70 without a name, or by the player's own name: the stand-ins' player is
// "bob", whom the lobby welcomes too).
constexpr const char* kOwnName = "bob";
constexpr const char* kOwnAvatarId = "7";
constexpr const char* kOwnTitle = "Private";
constexpr int kMessageRows = 6;

// The value after a key of a request record ("f|70|i|1|u|bob|n|al|"), keys at the even fields.
std::optional<std::string> Value(const std::string& record, const std::string& key) {
    // Stepping by two keeps a value that happens to equal the key from being taken for it. In the
    // record above, "n" is field 6 and its value "al" field 7. An empty key field is what ends the
    // search, so the loop relies on Field giving an empty string past the last field.
    for (int field = 0;; field += 2) {
        const std::string name = vesk::testing::WebServiceStandIn::Field(record, field);
        if (name.empty()) {
            return std::nullopt;
        }
        if (name == key) {
            return vesk::testing::WebServiceStandIn::Field(record, field + 1);
        }
    }
}

// The pointer leads into the static list of Friends(), so it stays valid after the return; it is
// null for a name not on the list.
const UserWebAnswers::Friend* FriendNamed(const std::string& name) {
    for (const UserWebAnswers::Friend& entry : UserWebAnswers::Friends()) {
        if (name == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

std::string UserRecord(const std::string& avatarId, const std::string& title) {
    return replies::Pairs({{"d", avatarId}, {"t", title}, {"url", "http://127.0.0.1/avatar/" + avatarId}});
}

std::string MessageTable() {
    std::string table;
    for (int row = 0; row < kMessageRows; ++row) {
        // Row 3 reads "row3", "3", "30", "300", so a value shown in the wrong column or row can be
        // told by its size.
        table += replies::Record({"row" + std::to_string(row), std::to_string(row), std::to_string(row * 10),
                                  std::to_string(row * 100)}) +
                 "|";
    }
    return table;
}

std::string Failure(int function) {
    return "f|" + std::to_string(function) + "|r|e|1|";
}

} // namespace

const std::vector<UserWebAnswers::Friend>& UserWebAnswers::Friends() {
    // Built on the first call and not changed afterwards, which lets callers keep references and
    // pointers to its entries.
    static const std::vector<Friend> kFriends = {{"11", "al", 2}, {"12", "cy", 3}};
    return kFriends;
}

unsigned UserWebAnswers::AvatarColour(unsigned x, unsigned y) {
    // The halves meet at 32: red at the top left, green at the top right, blue at the bottom left,
    // yellow at the bottom right.
    const bool right = x >= kAvatarSize / 2;
    const bool bottom = y >= kAvatarSize / 2;
    return bottom ? (right ? 0xffd000u : 0x1040ffu) : (right ? 0x20c040u : 0xe02020u);
}

const std::string& UserWebAnswers::AvatarPicture() {
    // The lambda runs once, on the first call; later calls return the same encoded bytes.
    static const std::string kPicture = [] {
        std::vector<uint16_t> samples;
        for (unsigned y = 0; y < kAvatarSize; ++y) {
            for (unsigned x = 0; x < kAvatarSize; ++x) {
                const unsigned colour = AvatarColour(x, y);
                // Each pixel adds its red, green and blue as separate samples, 64 x 64 x 3 = 12288
                // in all, row by row from the top.
                samples.insert(samples.end(),
                               {static_cast<uint16_t>(colour >> 16), static_cast<uint16_t>((colour >> 8) & 0xff),
                                static_cast<uint16_t>(colour & 0xff)});
            }
        }
        return tools::PngFileWriter(kAvatarSize, kAvatarSize, 2, 8, std::move(samples)).write();
    }();
    return kPicture;
}

std::optional<UserWebAnswers::Answer> UserWebAnswers::Reply(const std::string& record) const {
    const std::string function = vesk::testing::WebServiceStandIn::Field(record, 1);
    if (function == "61") {
        std::vector<std::string> records;
        for (const Friend& entry : Friends()) {
            records.push_back(replies::Friend(entry.id, entry.name, entry.state));
        }
        return Answer{"friends", replies::Success(61, replies::List(static_cast<int>(records.size()), records))};
    }
    if (function == "70") {
        // By player or account name the reply is about that user (the name prefix); without one, the own record.
        std::optional<std::string> name = Value(record, "n");
        // "n" goes before "un". A key sent with an empty value still counts as a name: it matches
        // nobody and gets the failure reply, not the own record.
        if (!name) {
            name = Value(record, "un");
        }
        if (!name || *name == kOwnName) {
            return Answer{"user", replies::Success(70, UserRecord(kOwnAvatarId, kOwnTitle))};
        }
        const Friend* entry = FriendNamed(*name);
        if (entry == nullptr) {
            return Answer{"user", Failure(70)};
        }
        return Answer{"user",
                      replies::Success(70, replies::Pairs({{"n", entry->name}}) + UserRecord(entry->id, "Sergeant"))};
    }
    if (function == "97") {
        // The player's online state is taken as sent.
        return Answer{"user state", replies::Success(97, "")};
    }
    if (function == "116") {
        // The players online: the friends and the player.
        return Answer{"players online",
                      replies::Success(116, std::to_string(Friends().size() + 1) + "|")};
    }
    if (function == "74") {
        return Answer{"messages", replies::Success(74, MessageTable())};
    }
    if (function == "88") {
        return Answer{"news", replies::Success(88, replies::Feed({3, 0}))};
    }
    if (function == "204") {
        return Answer{"second news", replies::Success(204, replies::Feed({2}))};
    }
    if (function == "101") {
        const std::optional<std::string> id = Value(record, "d");
        // The ids known are "7", "11" and "12"; a request without "d" leaves this false.
        bool known = id && *id == kOwnAvatarId;
        for (const Friend& entry : Friends()) {
            known = known || (id && *id == entry.id);
        }
        // A user without a picture gets an empty reply.
        const std::string payload =
            m_serveAvatar && known ? std::string(kAvatarStatus) + Base64Encode(AvatarPicture()) + "|" : std::string();
        return Answer{payload.empty() ? "avatar none" : "avatar", replies::Success(101, payload)};
    }
    return std::nullopt;
}

} // namespace tools::online
