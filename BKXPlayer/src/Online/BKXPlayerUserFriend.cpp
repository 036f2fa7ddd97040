/*
 * Builds friend-list and add-friend requests as text records, and turns the list reply into an
 * indexed in-memory list for the getters. A request goes out through the base class's SendRecord;
 * the reply comes back through OnResponse, which refills or clears m_friends and m_friendCount
 * before passing the outcome on to the observer. SetUser has to run before a send, because m_user
 * is copied into the record at that moment.
 */
#include "BKXPlayer/src/Online/BKXPlayerUserFriend.h"

#include "BKXPlayer/src/Online/RequestRecord.h"
#include "BKXPlayer/src/Online/XPApi.h"

namespace {

// The sub-fields of a friend record.
constexpr size_t kFriendSubFields = 12;
// Fields 0 and 2 of the list reply are not used; friends start at field 3.
constexpr size_t kFirstFriendField = 3;

// Cuts the record to 511 bytes before splitting it, so sub-fields beyond that point are not seen.
BKXPlayerUserFriend::Friend ReadFriend(std::string_view record) {
    const WebSubFields<kFriendSubFields> fields(record.substr(0, BKXPlayerUserFriend::kRecordBytes), '^');
    BKXPlayerUserFriend::Friend out;
    out.id = fields.Text(0, BKXPlayerUserFriend::kTextLimit);
    out.name = fields.Text(1, BKXPlayerUserFriend::kTextLimit);
    out.text3 = fields.Text(2, BKXPlayerUserFriend::kTextLimit);
    out.triple = ReadWebTriple(fields.Field(3));
    out.value5 = fields.Int(4);
    out.state = fields.Int(5);
    out.text7 = fields.Text(6, BKXPlayerUserFriend::kTextLimit);
    out.value8 = fields.Int(7);
    out.code = fields.Text(8, BKXPlayerUserFriend::kCodeLimit);
    out.shortText10 = fields.Text(9, BKXPlayerUserFriend::kShortTextLimit);
    out.shortText11 = fields.Text(10, BKXPlayerUserFriend::kShortTextLimit);
    out.value12 = fields.Int(11);
    return out;
}

} // namespace

// The configuration is loaded first because CreateClient builds the client from the host, version
// and path it fills in.
BKXPlayerUserFriend::BKXPlayerUserFriend(bool secure) : BKXPlayerWebComponent(secure) {
    LoadServerConfig();
    CreateClient(secure);
}

int BKXPlayerUserFriend::sendGetUserFriends(int start, int count, bool flag) {
    RequestRecord record;
    record.Add("f", kFunctionFriends).Add("i", m_gameId).Add("u", m_user);
    record.Add("s", start).Add("c", count).Add("hp", flag ? 1 : 0);
    return SendRecord(kFunctionFriends, record, "BKXPlayerUser::sendGetUserFriends before String2Blob -> buffer = ");
}

int BKXPlayerUserFriend::sendAddUserFriend(const char* name, const char* message, bool byAccountName) {
    RequestRecord record;
    record.Add("f", kFunctionAddFriend).Add("i", m_gameId).Add("u", m_user);
    // A null name is sent as an empty value; the key alone tells the service which kind of name
    // follows.
    record.Add(byAccountName ? "un" : "n", name != nullptr ? name : "");
    if (message != nullptr && message[0] != '\0') {
        record.Add("m", message);
    }
    return SendRecord(kFunctionAddFriend, record, "BKXPlayerUser::sendAddUserFriend before String2Blob -> buffer = ");
}

// The payload is read without moving the cursor, so the base class still hands the whole of it to
// the observer.
int BKXPlayerUserFriend::OnResponse(int function) {
    if (!IsReplyToRequest(function, "BKXPlayerUserFriend")) {
        return 1;
    }
    const std::string_view payload(cursor(), static_cast<size_t>(remaining()));
    if (function == kFunctionFriends) {
        ParseFriendList(payload);
    } else if (function == kFunctionFriendCount) {
        // A count reply drops the list, so GetFriendCount may be positive while every index getter
        // answers null or -1.
        m_friends.clear();
        m_friendCount = WebReplyFields(payload, '|', 1).Int(0);
    }
    return BKXPlayerWebComponent::OnResponse(function);
}

// With count 5 but two records after field 2, present is 2, the shortfall is logged and
// m_friendCount becomes 2.
void BKXPlayerUserFriend::ParseFriendList(std::string_view payload) {
    m_friends.clear();
    m_friendCount = 0;
    if (payload.empty()) {
        return;
    }
    const int32_t count = WebReplyFields(payload, '|', 2).Int(1);
    if (count <= 0) {
        return;
    }
    // Never more pieces than the count asks for, and never more than the payload holds.
    const WebReplyFields fields(WebReplyFields::WithoutClosingSeparator(payload, '|'), '|',
                                kFirstFriendField + static_cast<size_t>(count));
    // The test comes before the subtraction because these sizes are unsigned: two fields minus
    // three would wrap to a huge number.
    const size_t present = fields.size() > kFirstFriendField ? fields.size() - kFirstFriendField : 0;
    if (present < static_cast<size_t>(count)) {
        XP_API_LOG("BKXPlayerUserFriend::ParseFriendList count %d, %zu records\n", count, present);
    }
    m_friends.reserve(present);
    for (size_t i = 0; i < present; ++i) {
        m_friends.push_back(ReadFriend(fields.Field(kFirstFriendField + i)));
    }
    m_friendCount = static_cast<int32_t>(m_friends.size());
}

// The sign is tested before the cast, which would turn -1 into a huge index. The pointer lasts
// until the next list or count reply clears m_friends.
const BKXPlayerUserFriend::Friend* BKXPlayerUserFriend::FriendAt(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_friends.size() ? &m_friends[static_cast<size_t>(index)]
                                                                       : nullptr;
}

// The text belongs to the list entry, so a caller that keeps it past the next reply must copy it.
const char* BKXPlayerUserFriend::GetFriendId(int index) const {
    const Friend* entry = FriendAt(index);
    return entry != nullptr ? entry->id.c_str() : nullptr;
}

const char* BKXPlayerUserFriend::GetFriendName(int index) const {
    const Friend* entry = FriendAt(index);
    return entry != nullptr ? entry->name.c_str() : nullptr;
}

const char* BKXPlayerUserFriend::GetFriendField(int index) const {
    const Friend* entry = FriendAt(index);
    return entry != nullptr ? entry->text3.c_str() : nullptr;
}

// A state of -1 sent by the service would look the same as a missing entry.
int BKXPlayerUserFriend::GetFriendState(int index) const {
    const Friend* entry = FriendAt(index);
    return entry != nullptr ? entry->state : -1;
}
