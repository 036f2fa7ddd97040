#pragma once

#include <string>
#include <string_view>

// A web-service request record: "key|value|" pairs after "f|n|i|id|u|user|". The protocol has no escape,
// so a value holding the separator would forge fields: such a record is refused (valid() false). The
// log form blanks the password's and the device token's values.
class RequestRecord {
public:
    // The code a refused record reports.
    static constexpr int kRefused = -100;

    RequestRecord& Add(std::string_view key, std::string_view value);
    RequestRecord& Add(std::string_view key, long long value);

    const std::string& text() const { return m_text; }
    bool valid() const { return m_valid; }

private:
    std::string m_text;
    bool m_valid = true;
};

// The record with the values of "p" (passwords) and "d" (the sign-in's device token) blanked, for log lines.
std::string RecordForLog(std::string_view record);
