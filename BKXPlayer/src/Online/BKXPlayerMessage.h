#pragma once

#include "BKXPlayer/src/Online/BKXPlayerWebComponent.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// In-game messages on the web service: sends a message or an invitation (77) and reads the message
// table (74), the message lists (75, 92), the copied payloads (76, 93) and a number (91).
class BKXPlayerMessage : public BKXPlayerWebComponent {
public:
    enum : int {
        kFunctionTable = 74,
        kFunctionList = 75,
        kFunctionCopy = 76,
        kFunctionSend = 77,
        kFunctionNumber = 91,
        kFunctionShortList = 92,
        kFunctionSecondCopy = 93,
    };
    static constexpr int kTypeInvitation = 8;
    static constexpr int kNoLevel = -1;
    static constexpr size_t kTextLimit = 127;
    static constexpr size_t kTableRows = 6;
    static constexpr size_t kTableColumns = 3;

    struct Message {
        int32_t id = 0;
        int32_t value = 0;
        std::array<std::string, 4> texts;
        bool flag = false;
    };

    // Plain HTTP by default; secure makes its client speak verified TLS, as the account's components do
    // on the service that signs the player in.
    explicit BKXPlayerMessage(bool secure = false);

    // An invitation (type 8) needs only the name and sends l and o empty; any other type needs a name,
    // l and a non-empty o, and type 1 is not sent. The level pair is left out for level -1. A refused
    // call reports failure -100 for function 77 and sends nothing (0).
    int SendOnlineMessage(const char* name, int type, const char* l, const char* o, int level, bool byAccountName);

    int OnResponse(int function) override;
    // The readers of the replies, on the payload after "s|".
    void ReadTable(std::string_view payload);
    void ReadMessageList(std::string_view payload, bool shortForm);

    using Table = std::array<std::array<int32_t, kTableColumns>, kTableRows>;
    const Table& GetTable() const { return m_table; }
    const std::vector<Message>& GetMessages() const { return m_messages; }
    const std::string& GetPayloadCopy() const { return m_payloadCopy; }
    int32_t GetNumber() const { return m_number; }

private:
    Table m_table{};
    std::vector<Message> m_messages;
    std::string m_payloadCopy;
    int32_t m_number = 0;
};
