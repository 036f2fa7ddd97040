/*
 * Splits a reply at a separator and reads the pieces by position as text, integer or
 * floating-point number. The fields are views into the given text, which must outlive the object.
 * Reading is lenient: a missing or malformed field gives an empty text or 0, so callers that must
 * tell these from real values have to check the field itself.
 */
#include "BKXPlayer/src/Online/WebReplyFields.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

WebReplyFields::WebReplyFields(std::string_view text, char separator, size_t maxFields) {
    size_t start = 0;
    // Text after the last allowed field is dropped: "a|b|c" with a maximum of 2 gives "a" and "b".
    // An empty text still gives one empty field.
    while (m_fields.size() < maxFields) {
        const size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            m_fields.push_back(text.substr(start));
            break;
        }
        m_fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string_view WebReplyFields::Field(size_t n) const {
    return n < m_fields.size() ? m_fields[n] : std::string_view();
}

std::string WebReplyFields::Text(size_t n, size_t limit) const {
    return std::string(Field(n).substr(0, limit));
}

int32_t WebReplyFields::Int(size_t n) const {
    return ToInt(Field(n));
}

double WebReplyFields::Float(size_t n) const {
    return ToFloat(Field(n));
}

int32_t WebReplyFields::ToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // The cap at 2^32 keeps the next multiplication far from overflow, yet lies outside the
        // int32 range, so the clamp below turns "9999999999" into 2147483647.
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 32);
    }
    value = negative ? -value : value;
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

double WebReplyFields::ToFloat(std::string_view text) {
    // strtod needs a terminated text; a number never needs more than 63 characters.
    char buffer[64] = {};
    text.substr(0, sizeof buffer - 1).copy(buffer, sizeof buffer - 1);
    const double value = std::strtod(buffer, nullptr);
    // strtod also accepts "inf" and "nan" and overflows to infinity; these become 0.
    return std::isfinite(value) ? value : 0.0;
}

std::string_view WebReplyFields::WithoutClosingSeparator(std::string_view text, char separator) {
    // Drops one separator at most: "a|b||" becomes "a|b|".
    return !text.empty() && text.back() == separator ? text.substr(0, text.size() - 1) : text;
}

size_t WebReplyFields::CountFields(std::string_view text, char separator) {
    // Counts as the constructor splits, but without its maximum: an empty text is 1 field, "a|b"
    // is 2.
    return static_cast<size_t>(std::count(text.begin(), text.end(), separator)) + 1;
}

WebTriple ReadWebTriple(std::string_view text) {
    const WebSubFields<3> parts(text, ',');
    // The first part is read as floating point and the other two as integers: "1.5,20,3" gives
    // 1.5, 20 and 3.
    return {WebReplyFields::ToFloat(parts.Field(0)), parts.Int(1), parts.Int(2)};
}
