#pragma once

#include "BKXPlayer/src/Online/BKXPlayerWebComponent.h"
#include "BKXPlayer/src/Online/WebReplyFields.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The player's friend list and friend invitations on the web service: asks for the list (61) and adds a
// friend (59); reads the list reply (61) and the friend count (73).
class BKXPlayerUserFriend : public BKXPlayerWebComponent {
public:
    enum : int { kFunctionAddFriend = 59, kFunctionFriends = 61, kFunctionFriendCount = 73 };
    static constexpr size_t kTextLimit = 127;
    static constexpr size_t kShortTextLimit = 31;
    static constexpr size_t kCodeLimit = 2;
    // A friend's record is read from at most this many bytes.
    static constexpr size_t kRecordBytes = 511;

    // One friend of the list reply, its sub-fields in order.
    struct Friend {
        std::string id;
        std::string name;
        std::string text3;
        WebTriple triple;
        int32_t value5 = 0;
        int32_t state = 0;
        std::string text7;
        int32_t value8 = 0;
        std::string code;
        std::string shortText10;
        std::string shortText11;
        int32_t value12 = 0;
    };

    // Plain HTTP by default; secure makes its client speak verified TLS, as the account's components do
    // on the service that signs the player in.
    explicit BKXPlayerUserFriend(bool secure = false);

    int sendGetUserFriends(int start, int count, bool flag);
    // Adds a friend by player name, or by account name; the message is left out when null or empty.
    int sendAddUserFriend(const char* name, const char* message, bool byAccountName);

    int OnResponse(int function) override;

    // The list of a friends reply: count from field 1, friend i in field i + 3. The count is bounded by
    // the records the payload holds; fewer records than the count is logged once.
    void ParseFriendList(std::string_view payload);

    int GetFriendCount() const { return m_friendCount; }
    const std::vector<Friend>& GetFriends() const { return m_friends; }
    // Null (state -1) without a list or for an index outside it.
    const char* GetFriendId(int index) const;
    const char* GetFriendName(int index) const;
    // The friend's second text field (after the name); null outside the list.
    const char* GetFriendField(int index) const;
    int GetFriendState(int index) const;
    // The friend's presence as the friends and score screens read it: the same state.
    int GetFriendStatus(int index) const { return GetFriendState(index); }

private:
    const Friend* FriendAt(int index) const;

    int32_t m_friendCount = 0;
    std::vector<Friend> m_friends;
};
