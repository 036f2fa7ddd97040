/*
 * Builds records of the form key|value| and makes copies of them fit for logging.
 */
#include "BKXPlayer/src/Online/RequestRecord.h"

RequestRecord& RequestRecord::Add(std::string_view key, std::string_view value) {
    // A bar inside a field would shift every field after it. The text is still appended, but
    // m_valid stays false from then on.
    if (value.find('|') != std::string_view::npos || key.find('|') != std::string_view::npos) {
        m_valid = false;
    }
    m_text.append(key).append("|").append(value).append("|");
    return *this;
}

RequestRecord& RequestRecord::Add(std::string_view key, long long value) {
    return Add(key, std::to_string(value));
}

std::string RecordForLog(std::string_view record) {
    std::string out;
    bool isKey = true;
    bool blankValue = false;
    size_t start = 0;
    while (start < record.size()) {
        size_t end = record.find('|', start);
        const bool last = end == std::string_view::npos;
        if (last) {
            end = record.size();
        }
        const std::string_view field = record.substr(start, end - start);
        if (isKey) {
            out.append(field);
            // The values of these two keys are left out while their bars stay, so "u|bob|p|xyz|"
            // becomes "u|bob|p||".
            blankValue = field == "p" || field == "d";
        } else {
            out.append(blankValue ? std::string_view() : field);
        }
        if (!last) {
            out.push_back('|');
        }
        isKey = !isKey;
        start = end + 1;
    }
    return out;
}
