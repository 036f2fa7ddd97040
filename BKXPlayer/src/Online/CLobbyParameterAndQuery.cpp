/*
 * Holds a lobby's numbered parameters and turns them into the binary block of a request. The
 * constructor takes the count and the types from the bundle settings, and that count then bounds
 * each indexed setter and getter. The setters store text, numbers included, and buildQuery encodes
 * whatever was set at the time of the call.
 */
#include "BKXPlayer/src/Online/CLobbyParameterAndQuery.h"

#include "BKXPlayer/src/Online/ServerConfigFiles.h"
#include "BKXPlayer/src/Online/XPApi.h"

#include <vector>

namespace {

constexpr size_t kMaxTypeText = 11;

// Index 2, type 2 and the text "15" become 02 02 00 02 31 35. The length field has 16 bits, so a
// text must stay below 65536 bytes. The four header bytes make even an empty text's record
// non-empty, which buildQuery relies on to tell set from unset.
std::string EncodeRecord(int32_t index, int32_t type, const std::string& text) {
    std::string record = {static_cast<char>(index), static_cast<char>(type), static_cast<char>(text.size() >> 8),
                          static_cast<char>(text.size())};
    return record + text;
}

} // namespace

CLobbyParameterAndQuery::CLobbyParameterAndQuery() {
    std::vector<ConfigLine> lines;
    // Without the settings the count stays 0, so each indexed setter stores nothing.
    if (!ReadBundleSettingLines(lines)) {
        XP_API_LOG("[CLobbyParameterAndQuery] not found \n");
        return;
    }
    for (const ConfigLine& line : lines) {
        if (line.key == "GAME_PARAM_COUNT") {
            const int32_t count = XP_API_ATOI(line.value.c_str());
            // The clamp keeps the indexes inside the fixed arrays: 12 becomes 10, and -1 becomes
            // 0.
            m_count = count < 0 ? 0 : (count > kMaxParameters ? kMaxParameters : count);
        } else if (line.key == "GAME_PARAM_TYPE") {
            // Types are read only for the count already given.
            size_t start = 0;
            // With a count of 2, "2|5|7" gives the types 2 and 5 and leaves 7 unread. With fewer
            // entries than the count, the remaining types stay 0. Start may equal the size, so a
            // trailing "|" yields one more, empty entry.
            for (int32_t index = 0; index < m_count && start <= line.value.size(); ++index) {
                const size_t end = line.value.find('|', start);
                const std::string number =
                    line.value.substr(start, end == std::string::npos ? std::string::npos : end - start)
                        .substr(0, kMaxTypeText);
                m_types[static_cast<size_t>(index)] = static_cast<uint8_t>(XP_API_ATOI(number.c_str()));
                if (end == std::string::npos) {
                    break;
                }
                start = end + 1;
            }
        }
    }
    m_extraType = kDefaultExtraType;
    m_extraValue = 0;
}

void CLobbyParameterAndQuery::setParameter(int32_t index, const char* text) {
    if (index < 0 || index >= m_count) {
        return;
    }
    setParameter(index, m_types[static_cast<size_t>(index)], text);
}

void CLobbyParameterAndQuery::setParameter(int32_t index, int32_t type, const char* text) {
    if (index < 0 || index >= m_count || text == nullptr) {
        return;
    }
    // The text is copied, so the caller's pointer, such as the temporary number text of the
    // integer form, need only last for the call.
    m_parameters[static_cast<size_t>(index)] = {true, type, text};
}

void CLobbyParameterAndQuery::setParameter(int32_t index, int32_t type, int32_t value) {
    setParameter(index, type, std::to_string(value).c_str());
}

void CLobbyParameterAndQuery::setExtraParameter(int32_t type, int32_t value) {
    m_extraType = type;
    m_extraValue = value;
}

bool CLobbyParameterAndQuery::SetParameter(int32_t index, int32_t kind, const std::string& text) {
    if (index < 0 || index >= m_count) {
        return false;
    }
    setParameter(index, kind, text.c_str());
    return true;
}

// The pointer leads into this object, so a later set of the same index changes what it shows.
const CLobbyParameterAndQuery::SParameter* CLobbyParameterAndQuery::GetParameter(int32_t index) const {
    if (index < 0 || index >= m_count || !m_parameters[static_cast<size_t>(index)].set) {
        return nullptr;
    }
    return &m_parameters[static_cast<size_t>(index)];
}

std::string CLobbyParameterAndQuery::record(int32_t index) const {
    const SParameter* parameter = GetParameter(index);
    return parameter == nullptr ? std::string() : EncodeRecord(index, parameter->kind, parameter->text);
}

std::string CLobbyParameterAndQuery::buildQuery() const {
    std::string records;
    int recordCount = 0;
    for (int32_t index = 0; index < m_count; ++index) {
        const std::string encoded = record(index);
        if (!encoded.empty()) {
            records += encoded;
            ++recordCount;
        }
    }
    if (m_extraValue > 0) {
        records += EncodeRecord(kExtraIndex, m_extraType, std::to_string(m_extraValue));
        ++recordCount;
    }
    if (records.empty()) {
        return std::string();
    }
    // The count is at most 11, ten parameters and the extra one, so it fits one byte. Parameter 0
    // alone, of type 2 with the text "5", gives 01 00 02 00 01 35.
    return std::string(1, static_cast<char>(recordCount)) + records;
}
