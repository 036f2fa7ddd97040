/*
 * Builds the user requests as key and value records and turns the replies into the result fields
 * that the getters expose. The send methods fill a RequestRecord and pass it to SendRecord;
 * OnResponse later checks that the reply belongs to the request and gives its payload to
 * ReadReply, which picks a reader by function number. Most replies are fields separated by '|' and
 * are walked in order with a Reader. Several functions share result fields, such as m_subject,
 * m_text, m_counter, m_firstText and m_replyCode, so a result should be taken before another reply
 * overwrites it.
 */
#include "BKXPlayer/src/Online/BKXPlayerUser.h"

#include "BKXPlayer/src/Online/RequestRecord.h"
#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/XPApi.h"

#include <algorithm>

namespace {

constexpr size_t kUrlLimit = 255;
constexpr size_t kProfileValues = 14;
static_assert(std::tuple_size_v<decltype(BKXPlayerUser::Profile::texts)> +
                      std::tuple_size_v<decltype(BKXPlayerUser::Profile::numbers)> ==
                  kProfileValues,
              "a profile reply carries fourteen values");

// Null and empty count alike as missing.
bool UserTextMissing(const char* text) {
    return text == nullptr || text[0] == '\0';
}

// The default is a static string so that a reference can be returned in both cases.
const std::string& ServiceUser() {
    static const std::string kDefault = BKXPlayerUser::kDefaultServiceUser;
    const std::string& word = ServerConfigStore::Instance().GetBundleSetting(BKXPlayerUser::kServiceUserSetting);
    return word.empty() ? kDefault : word;
}

// Field n of the payload from its first character up to the first character of field n + 1 (the
// separator after it comes along), as the reply-mode texts keep it; empty when missing.
std::string FieldWithSeparator(std::string_view payload, const WebReplyFields& fields, size_t n) {
    // Stops before the pointer arithmetic below, which is only meaningful for a field that exists.
    if (n >= fields.size()) {
        return {};
    }
    // Works because the fields are views into the payload itself, so the difference of the
    // pointers is an offset. For "a|bc|d" and n = 1, start is 2 and end is 5, which gives "bc|";
    // the last field runs to the end of the payload and has no separator.
    const size_t start = static_cast<size_t>(fields.Field(n).data() - payload.data());
    const size_t end =
        n + 1 < fields.size() ? static_cast<size_t>(fields.Field(n + 1).data() - payload.data()) : payload.size();
    return std::string(payload.substr(start, end - start));
}

} // namespace

// The fields of one reply, read in order.
class BKXPlayerUser::Reader {
public:
    // The fields point into the payload, so its characters must outlive the reader.
    explicit Reader(std::string_view payload) : m_fields(payload, '|', kMaxFields) {}

    std::string_view Peek() const { return m_fields.Field(m_next); }
    // Moves on even past the last field, so m_next can exceed the field count.
    std::string_view Next() { return m_fields.Field(m_next++); }
    int32_t NextInt() { return WebReplyFields::ToInt(Next()); }
    std::string NextText(size_t limit) { return std::string(Next().substr(0, limit)); }
    // The field at an offset from the current one, not moving.
    std::string_view At(size_t offset) const { return m_fields.Field(m_next + offset); }
    // The comparison keeps the unsigned subtraction from wrapping once m_next has passed the end.
    size_t Remaining() const { return m_next < m_fields.size() ? m_fields.size() - m_next : 0; }
    // The name prefix: an "n" field and the name of the user the reply is about.
    bool TakePrefix(std::string& subject) {
        // Without the prefix neither the position nor subject changes, which is why most callers
        // clear m_subject first.
        if (Peek() != "n") {
            return false;
        }
        ++m_next;
        subject = NextText(kSubjectLimit);
        return true;
    }

private:
    WebReplyFields m_fields;
    size_t m_next = 0;
};

BKXPlayerUser::BKXPlayerUser(bool secure) : BKXPlayerWebComponent(secure) {
    LoadServerConfig();
    CreateClient(secure);
}

int BKXPlayerUser::sendAppleUserInfo(const char* mac, const char* device, bool free, const char* language) {
    if (UserTextMissing(mac) || UserTextMissing(device) || UserTextMissing(language)) {
        XP_API_LOG("BKXPlayerUser::sendAppleUserInfo refused: a text is missing\n");
        return Refuse(kFunctionDeviceInfo, kMissingText);
    }
    RequestRecord record;
    // The user field carries the service's word rather than m_user, as in the online count
    // request, so neither request depends on a signed-in player.
    record.Add("f", kFunctionDeviceInfo).Add("i", m_gameId).Add("u", ServiceUser());
    record.Add("d", device).Add("mac", mac).Add("s", free ? "free" : "full").Add("l", language);
    return SendRecord(kFunctionDeviceInfo, record, "BKXPlayerUser::sendAppleUserInfo -> buffer = ");
}

int BKXPlayerUser::sendGetOnlineUserCount() {
    RequestRecord record;
    record.Add("f", kFunctionOnlineCount).Add("i", m_gameId).Add("u", ServiceUser());
    return SendRecord(kFunctionOnlineCount, record, "BKXPlayerUser::sendGetOnlineUserCount -> buffer = ");
}

int BKXPlayerUser::sendSetUserState(int state) {
    if (state != 2 && state != 3) {
        XP_API_LOG("BKXPlayerUser::sendSetUserState refused: state %d\n", state);
        return Refuse(kFunctionSetState, RequestRecord::kRefused);
    }
    RequestRecord record;
    record.Add("f", kFunctionSetState).Add("i", m_gameId).Add("u", m_user).Add("a", state);
    return SendRecord(kFunctionSetState, record, "BKXPlayerUser::sendSetUserState -> buffer = ");
}

// A null name is still sent, as an empty "d" value, whereas sendGetUserByName leaves its key out
// altogether.
int BKXPlayerUser::sendGetUserAvatar(const char* name) {
    RequestRecord record;
    record.Add("f", kFunctionAvatar).Add("i", m_gameId).Add("u", m_user).Add("d", name != nullptr ? name : "");
    return SendRecord(kFunctionAvatar, record, "BKXPlayerUser::sendGetUserAvatar before String2Blob -> buffer = ");
}

int BKXPlayerUser::sendGetUserByName(const char* name, bool byAccountName) {
    RequestRecord record;
    record.Add("f", kFunctionUserByName).Add("i", m_gameId).Add("u", m_user);
    // The key tells the service which kind of name follows: "un" for an account name, "n" for a
    // player name.
    if (!UserTextMissing(name)) {
        record.Add(byAccountName ? "un" : "n", name);
    }
    return SendRecord(kFunctionUserByName, record, "BKXPlayerUser::sendGetUserAvatar before String2Blob -> buffer = ");
}

// A reply that does not match the request is dropped with 1 and leaves the result fields
// untouched. Otherwise the fields are filled before the base class handles the response, so
// whoever it notifies already sees the new values.
int BKXPlayerUser::OnResponse(int function) {
    if (!IsReplyToRequest(function, "BKXPlayerUser")) {
        return 1;
    }
    ReadReply(function, std::string_view(cursor(), static_cast<size_t>(remaining())));
    return BKXPlayerWebComponent::OnResponse(function);
}

// Looks the function up without inserting an entry, and returns a static empty string so that the
// reference stays valid when there is none.
const std::string& BKXPlayerUser::GetPayloadCopy(int function) const {
    static const std::string kNone;
    const auto found = m_payloadCopies.find(function);
    return found == m_payloadCopies.end() ? kNone : found->second;
}

// Reads by position and key without reporting errors. A case that does not find its fields may
// leave values from an earlier reply in place, and an unlisted function changes nothing.
void BKXPlayerUser::ReadReply(int function, std::string_view payload) {
    Reader reader(payload);
    switch (function) {
    case 53:
        // The first field is skipped unread; the text is the second.
        reader.Next();
        m_text = reader.NextText(kTextLimit);
        return;
    case 58:
    case 99:
    case 219:
        m_payloadCopies[function].assign(payload);
        return;
    // Unlike the group above, an empty payload here keeps the previous copy.
    case 89:
    case 205:
        if (!payload.empty()) {
            m_payloadCopies[function].assign(payload);
        }
        return;
    case 63:
        ReadNamePairs(payload, true, kTextLimit, m_namePairs);
        return;
    case 103:
        ReadNamePairs(payload, false, kShortTextLimit, m_shortNamePairs);
        return;
    case 64:
        m_subject.clear();
        ReadFirstKey(reader);
        return;
    case 65:
        m_subject.clear();
        reader.TakePrefix(m_subject);
        m_text = reader.NextText(kTextLimit);
        return;
    case 67:
        m_subject.clear();
        reader.TakePrefix(m_subject);
        m_score = ReadWebTriple(reader.Next());
        return;
    case 69:
        m_subject.clear();
        reader.TakePrefix(m_subject);
        m_counter = reader.NextInt();
        return;
    case kFunctionUserByName:
        m_subject.clear();
        // The prefix decides the target: with a name the record goes to m_other, without one to
        // m_own.
        ReadUser(reader, reader.TakePrefix(m_subject));
        return;
    // Values are taken purely by position and the keys are not compared, so the order of the pairs
    // matters. Offsets count from the field after the optional prefix: value(0) is field 1 and
    // value(3), the first flag, is field 7. Flags are reduced to 0 or 1, so a 5 is stored as 1.
    case kFunctionProfile: {
        m_subject.clear();
        reader.TakePrefix(m_subject);
        // Each value follows its key: positions 1, 3, ..., 27 after the data start.
        auto value = [&](size_t i) { return reader.At(2 * i + 1); };
        auto text = [&](size_t i, size_t limit) { return std::string(value(i).substr(0, limit)); };
        m_profile.texts = {text(0, kSubjectLimit), text(1, kSubjectLimit), text(2, kTextLimit),
                           text(4, kTextLimit),    text(5, kTextLimit),    text(6, kTextLimit),
                           text(8, kTextLimit),    text(9, kTextLimit),    text(11, kTextLimit)};
        m_profile.numbers = {WebReplyFields::ToInt(value(3)) != 0 ? 1 : 0, WebReplyFields::ToInt(value(7)),
                             WebReplyFields::ToInt(value(10)) != 0 ? 1 : 0, WebReplyFields::ToInt(value(12)),
                             WebReplyFields::ToInt(value(13))};
        return;
    }
    case kFunctionReplyMode:
        ReadReplyMode(payload);
        return;
    // Takes fields 1, 3 and 5 and ignores the ones between. "t|Hello|c|AB12|n|7" gives the first
    // text "Hello|" with its separator, the code "AB12" and the counter 7.
    case 90: {
        const WebReplyFields fields(payload, '|', 6);
        m_firstText = FieldWithSeparator(payload, fields, 1);
        m_replyCode = fields.Text(3, kCodeLimit);
        m_counter = fields.Int(5);
        return;
    }
    case kFunctionNews:
        rss::ReadFeed(payload, m_news);
        return;
    case kFunctionSecondNews:
        rss::ReadFeed(payload, m_secondNews);
        return;
    // Both pairs are optional but must come in this order; a missing one keeps its earlier text.
    case 98:
        if (reader.Peek() == "d") {
            reader.Next();
            m_deviceText = reader.NextText(kTextLimit);
        }
        if (reader.Peek() == "t") {
            reader.Next();
            m_titleText = reader.NextText(kTextLimit);
        }
        return;
    case kFunctionAvatar:
        // m_subject is not cleared here, so a reply about the own avatar leaves the last name
        // standing. The avatar text is stored without a length limit, unlike the texts read
        // through NextText.
        if (reader.TakePrefix(m_subject)) {
            m_otherAvatarText.assign(reader.Next());
        } else {
            m_ownAvatarText.assign(reader.Next());
        }
        return;
    case kFunctionOnlineCount:
        m_onlineUserCount = reader.NextInt();
        return;
    case kFunctionGameCode:
        // read counts fields, not pairs, and at most four are consumed: a recognised key adds one
        // for its value besides the loop's own step. "prx|7|cd|AB12" is read whole. In
        // "x|prx|7|cd|AB12" the unknown field uses up one, so "cd" is reached at read = 3, where
        // no room is left for its value, and is skipped.
        for (int read = 0; read < 4 && reader.Remaining() > 0; ++read) {
            const std::string_view key = reader.Peek();
            if (key == "prx" && read < 3) {
                reader.Next();
                m_replyGameId = reader.NextInt();
                ++read;
            } else if (key == "cd" && read < 3) {
                reader.Next();
                m_replyCode = reader.NextText(kCodeLimit);
                ++read;
            } else {
                reader.Next();
            }
        }
        return;
    default:
        return;
    }
}

void BKXPlayerUser::ReadUser(Reader& reader, bool prefixed) {
    UserRecord& user = prefixed ? m_other : m_own;
    // Starts from an empty record, so a field missing from this reply does not keep the previous
    // user's value.
    user = UserRecord();
    // Each key is tested once, in the order "d", "t", "url". Any may be absent, but with "t"
    // before "d" the title is read and the avatar stays empty.
    if (reader.Peek() == "d") {
        reader.Next();
        user.avatar = reader.NextText(kShortTextLimit);
    }
    if (reader.Peek() == "t") {
        reader.Next();
        user.title = reader.NextText(kShortTextLimit);
    }
    if (reader.Peek() == "url") {
        reader.Next();
        user.url = reader.NextText(kUrlLimit);
    }
}

void BKXPlayerUser::ReadNamePairs(std::string_view payload, bool prefixed, size_t limit, std::vector<NamePair>& out) {
    // The list is replaced, not extended, so a reply without records leaves it empty.
    out.clear();
    Reader reader(payload);
    size_t count = WebReplyFields::CountFields(payload, '|');
    if (prefixed) {
        m_subject.clear();
        if (reader.TakePrefix(m_subject)) {
            --count;
        }
    }
    // The count comes from the payload itself; the reader holds at most kMaxFields of its fields.
    count = std::min(count, kMaxFields);
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // Each record holds two texts and a number split by '^': "Ann^ann1^7" becomes first "Ann",
        // second "ann1" and value 7. The limit cuts both texts.
        const WebSubFields<3> record(reader.Next(), '^');
        out.push_back({record.Text(0, limit), record.Text(1, limit), record.Int(2)});
    }
}

// Accepts a name, a title number or both ahead of the text. "un|bob|t|3|k|hello|a|2" gives the
// subject "bob", title number 3, key text "hello" and state 2; "t|3|k|hello" sets only the number
// and the text. With another first key nothing is read, and the numbers and text of an earlier
// reply remain.
void BKXPlayerUser::ReadFirstKey(Reader& reader) {
    const std::string_view first = reader.Peek();
    if (first == "n" || first == "un") {
        reader.Next();
        m_subject = reader.NextText(kSubjectLimit);
        if (reader.Peek() == "t") {
            reader.Next();
            m_titleNumber = reader.NextInt();
        }
    } else if (first == "t") {
        reader.Next();
        m_titleNumber = reader.NextInt();
    } else {
        return;
    }
    reader.Next(); // the key of the text
    m_keyText = reader.NextText(kSubjectLimit);
    if (reader.Peek() == "a") {
        reader.Next();
        m_stateNumber = reader.NextInt();
    }
}

// The mode set by SetReplyMode stays in force for later replies until it is changed.
void BKXPlayerUser::ReadReplyMode(std::string_view payload) {
    switch (m_replyMode) {
    case 0:
        m_firstText.assign(payload);
        break;
    case 1:
        m_secondText.assign(payload);
        break;
    // The texts arrive in reverse: field 1 is the second text and field 3 the first. "a|one|b|two"
    // gives "one|" and "two". Splitting into five fields lets a field 4, if there is one, mark
    // where field 3 ends.
    case 2: {
        const WebReplyFields fields(payload, '|', 5);
        m_secondText = FieldWithSeparator(payload, fields, 1);
        m_firstText = FieldWithSeparator(payload, fields, 3);
        break;
    }
    default:
        break;
    }
}
