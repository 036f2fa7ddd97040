/*
 * Builds the outgoing message request and turns replies into the values the getters return.
 * SendOnlineMessage checks its texts, fills a record and passes it to the base class's SendRecord.
 * When a reply comes, OnResponse picks a reader by function number; the reader replaces what the
 * previous reply of its kind left, and the base class's OnResponse then completes the handling.
 */
#include "BKXPlayer/src/Online/BKXPlayerMessage.h"

#include "BKXPlayer/src/Online/RequestRecord.h"
#include "BKXPlayer/src/Online/WebReplyFields.h"
#include "BKXPlayer/src/Online/XPApi.h"

namespace {

// Messages start at field 3 of a list reply; the count is field 1.
constexpr size_t kFirstMessageField = 3;

bool MessageTextMissing(const char* text) {
    return text == nullptr || text[0] == '\0';
}

} // namespace

BKXPlayerMessage::BKXPlayerMessage(bool secure) : BKXPlayerWebComponent(secure) {
    LoadServerConfig();
    CreateClient(secure);
}

int BKXPlayerMessage::SendOnlineMessage(const char* name, int type, const char* l, const char* o, int level,
                                        bool byAccountName) {
    const bool invitation = type == kTypeInvitation;
    // The type is tested before l and o are looked at, so an invitation may pass null for both.
    // For other types l may be empty but not null, while o needs at least one character.
    if (MessageTextMissing(name) || (!invitation && (type == 1 || l == nullptr || MessageTextMissing(o)))) {
        XP_API_LOG("[SendOnlineMessage] refused: type %d without its texts\n", type);
        return Refuse(kFunctionSend, RequestRecord::kRefused);
    }
    RequestRecord record;
    record.Add("f", kFunctionSend).Add("i", m_gameId).Add("u", m_user).Add("t", type);
    record.Add("l", invitation ? "" : l).Add("o", invitation ? "" : o);
    record.Add(byAccountName ? "un" : "n", name);
    if (level != kNoLevel) {
        record.Add("level", level);
    }
    return SendRecord(kFunctionSend, record, "[SendOnlineMessage] ");
}

int BKXPlayerMessage::OnResponse(int function) {
    // A reply that fails this check leaves the stored results as they were.
    if (!IsReplyToRequest(function, "BKXPlayerMessage")) {
        return 1;
    }
    // The view borrows the reply's bytes, so whatever is to be kept is copied out of it before the
    // base class takes over.
    const std::string_view payload(cursor(), static_cast<size_t>(remaining()));
    switch (function) {
    case kFunctionTable:
        ReadTable(payload);
        break;
    case kFunctionList:
    case kFunctionShortList:
        ReadMessageList(payload, function == kFunctionShortList);
        break;
    case kFunctionCopy:
    case kFunctionSecondCopy:
        m_payloadCopy.assign(payload);
        break;
    case kFunctionNumber:
        m_number = WebReplyFields(payload, '|', 1).Int(0);
        break;
    default:
        break;
    }
    return BKXPlayerWebComponent::OnResponse(function);
}

void BKXPlayerMessage::ReadTable(std::string_view payload) {
    const WebReplyFields rows(payload, '|', kTableRows);
    for (size_t row = 0; row < kTableRows; ++row) {
        // Sub-field 0 names the row; 1 to 3 are its values.
        const WebSubFields<kTableColumns + 1> values(rows.Field(row), '^');
        for (size_t column = 0; column < kTableColumns; ++column) {
            m_table[row][column] = values.Int(column + 1);
        }
    }
}

void BKXPlayerMessage::ReadMessageList(std::string_view payload, bool shortForm) {
    m_messages.clear();
    const int32_t count = WebReplyFields(payload, '|', 2).Int(1);
    if (count <= 0) {
        return;
    }
    // With a count of 2 the split asks for 3 + 2 = 5 fields, and the messages are fields 3 and 4.
    // The closing separator is dropped first so that it does not yield an empty field at the end.
    const WebReplyFields fields(WebReplyFields::WithoutClosingSeparator(payload, '|'), '|',
                                kFirstMessageField + static_cast<size_t>(count));
    // The comparison keeps the unsigned subtraction from wrapping when the reply ends before field
    // 3. The loop below runs to present, so a reply shorter than its count gives fewer messages.
    const size_t present = fields.size() > kFirstMessageField ? fields.size() - kFirstMessageField : 0;
    if (present < static_cast<size_t>(count)) {
        XP_API_LOG("BKXPlayerMessage: message count %d, %zu records\n", count, present);
    }
    for (size_t i = 0; i < present; ++i) {
        const WebSubFields<7> sub(fields.Field(kFirstMessageField + i), '^');
        Message message;
        message.id = sub.Int(0);
        // The long form: id, a number, four texts, a flag; the short form: id and four texts.
        const size_t firstText = shortForm ? 1 : 2;
        if (!shortForm) {
            message.value = sub.Int(1);
            message.flag = sub.Int(6) != 0;
        }
        for (size_t t = 0; t < message.texts.size(); ++t) {
            message.texts[t] = sub.Text(firstText + t, kTextLimit);
        }
        m_messages.push_back(std::move(message));
    }
}
