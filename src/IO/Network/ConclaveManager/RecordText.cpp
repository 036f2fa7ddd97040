/*
 * Splits, parses and joins the texts of the stored records. Split cuts a text into views, At picks
 * one without failing on a short record, and IntAt passes it on to ToInt, so a missing field reads
 * as 0. The views point into the caller's text, which must outlive them.
 */
#include "IO/Network/ConclaveManager/RecordText.h"

#include <limits>

namespace record_text {

std::vector<std::string_view> Split(std::string_view text, char separator, size_t maxPieces) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    // With "a|b|c" and a limit of 2 the result is "a" and "b"; "a|" gives "a" and an empty piece.
    while (pieces.size() < maxPieces) {
        const size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::vector<std::string_view> SplitList(std::string_view text, char separator, size_t maxItems) {
    if (text.empty()) {
        return {};
    }
    return Split(text, separator, maxItems);
}

std::string_view At(const std::vector<std::string_view>& pieces, size_t n) {
    return n < pieces.size() ? pieces[n] : std::string_view();
}

int32_t ToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    // The bound is 2147483648, one above the int32 maximum, so that -2147483648 can still be
    // reached after the sign is applied.
    constexpr int64_t kBound = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping at every digit keeps the next multiplication by 10 far inside int64, however
        // many digits follow.
        if (value > kBound) {
            value = kBound;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

int32_t IntAt(const std::vector<std::string_view>& pieces, size_t n) {
    return ToInt(At(pieces, n));
}

void AppendJoined(std::string& out, const std::vector<int32_t>& values, char separator) {
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += std::to_string(values[i]);
    }
}

std::string Limited(std::string text, size_t limit) {
    if (text.size() > limit) {
        text.resize(limit);
    }
    return text;
}

std::string SafeName(std::string_view name) {
    std::string safe(name);
    // Replacing in place keeps the name's length.
    for (char& c : safe) {
        if (c == '|' || c == '^' || c == '#') {
            c = '_';
        }
    }
    return safe;
}

} // namespace record_text
