/*
 * Looks up the values of a purchase record by key, tells whether the record is finished and
 * renders it as text lines for the log. The three getters share one lookup, and nothing here
 * changes the record.
 */
#include "in_app_purchase/source/ios/StoreTransactionInfo.h"

#include "bkwebtools/source/Log.h"

#include <cstdio>

namespace iap {

namespace {

// The null test has to come first, because map.find builds a std::string from the key and that is
// undefined for null. The result points into the map, so it is good only while the entry stays
// there.
template <typename Map> const typename Map::mapped_type* Find(const Map& map, const char* key) {
    if (key == nullptr) {
        return nullptr;
    }
    const auto found = map.find(key);
    return found != map.end() ? &found->second : nullptr;
}

std::string Format(const char* format, const char* text, double number) {
    char line[64];
    // snprintf stops at 63 characters, so a very large number is cut short instead of overrunning
    // the buffer.
    std::snprintf(line, sizeof(line), format, number);
    return std::string("\t") + text + line;
}

} // namespace

const char* StoreTransactionInfo::GetString(const char* key) const {
    const std::string* value = Find(m_stringInfo, key);
    return value != nullptr ? value->c_str() : nullptr;
}

int32_t StoreTransactionInfo::GetInt(const char* key) const {
    const int32_t* value = Find(m_intInfo, key);
    return value != nullptr ? *value : 0;
}

double StoreTransactionInfo::GetDouble(const char* key) const {
    const double* value = Find(m_doubleInfo, key);
    return value != nullptr ? *value : 0.0;
}

bool StoreTransactionInfo::IsFinished() const {
    // 6 and 7 are left out although they lie above 5: those records are on their way to completion
    // and must not be collected for the game again.
    return m_transactionState == STATE_PURCHASED || m_transactionState == STATE_RESTORED || m_transactionState < 0;
}

std::vector<std::string> StoreTransactionInfo::FormatLines() const {
    std::vector<std::string> lines;
    lines.push_back("Transaction info for " + std::to_string(m_quantity) + " x " + m_id);
    lines.push_back("\tState : " + std::to_string(m_transactionState));
    for (const auto& [key, value] : m_stringInfo) {
        lines.push_back("\t" + key + " = " + value);
    }
    for (const auto& [key, value] : m_intInfo) {
        lines.push_back("\t" + key + " = " + std::to_string(value));
    }
    for (const auto& [key, value] : m_doubleInfo) {
        lines.push_back(Format(" = %f", key.c_str(), value));
    }
    return lines;
}

void StoreTransactionInfo::Print() const {
    for (const std::string& line : FormatLines()) {
        // The line goes in as an argument, not as the format, so a percent sign in a stored text
        // is printed as it is.
        bkwt::Log(bkwt::LOG_INFO, "%s", line.c_str());
    }
}

} // namespace iap
