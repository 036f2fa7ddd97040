/*
 * Splits a server reply into trophy entries and picks the ones whose flag is set. ParseTrophyList
 * cuts the text at each '|' and ParseRecord cuts each piece at '^'; fields absent from a record
 * keep their defaults. SelectTrophyAwards pairs entries with flags by position and not by id, so
 * the order of the records matters, empty ones included.
 */
#include "social/TrophyList.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace kelvo {

namespace {

constexpr std::size_t kRecordLimit = 255;
constexpr std::size_t kTextLimit = 127;

// A decimal field, clamped to the 32-bit range (strtol's overflow would not fit an int).
int32_t DecimalValue(std::string_view field) {
    // strtol needs a terminated string, which a view is not. "12abc" gives 12, and an empty field
    // gives 0.
    const std::string text(field.substr(0, 31));
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(
        std::clamp<long>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

TrophyInfo ParseRecord(std::string_view record) {
    record = record.substr(0, kRecordLimit);
    TrophyInfo entry;
    for (int field = 0; field <= 4; ++field) {
        const std::size_t end = record.find('^');
        // A long text is cut to 127 characters, but the step to the next field uses the uncut end,
        // so later fields stay in place.
        const std::string_view value = record.substr(0, std::min(end, kTextLimit));
        switch (field) {
        case 0:
            entry.id = DecimalValue(value);
            break;
        case 1:
            entry.name = std::string(value);
            break;
        case 2:
            entry.description = std::string(value);
            break;
        case 3:
            entry.points = DecimalValue(value);
            break;
        case 4:
            entry.picture = std::string(value);
            break;
        }
        if (end == std::string_view::npos) {
            break;
        }
        record.remove_prefix(end + 1);
    }
    return entry;
}

} // namespace

std::vector<TrophyInfo> ParseTrophyList(std::string_view text) {
    std::vector<TrophyInfo> list;
    if (text.empty()) {
        return list;
    }
    // "1^A|2^B" has one separator and two records. A trailing '|' adds a last entry with id 0 and
    // no text.
    list.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '|')) + 1);
    while (true) {
        const std::size_t end = text.find('|');
        list.push_back(ParseRecord(text.substr(0, end)));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return list;
}

TrophyAwards SelectTrophyAwards(const std::vector<TrophyInfo>& list, const uint8_t* flags, std::size_t flagCount) {
    TrophyAwards awards;
    if (flags == nullptr) {
        return awards;
    }
    const std::size_t compared = std::min(list.size(), flagCount);
    for (std::size_t j = 0; j < compared; ++j) {
        if (flags[j] != 0) {
            awards.ids.push_back(list[j].id);
            // Points come from the server: a sum beyond the int range stops growing rather than wrapping.
            const long long total = static_cast<long long>(awards.points) + list[j].points;
            awards.points = static_cast<int32_t>(
                std::clamp<long long>(total, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        }
    }
    return awards;
}

} // namespace kelvo
