/*
 * Turns attribute texts into numbers, vectors and index lists without depending on the locale.
 * ParseInt and ParseFloat trim the text, drop a plus sign and insist that std::from_chars uses up
 * everything that is left. The vector readers cut the text at commas and the index reader at its
 * separators, and both pass the pieces to ParseFloat, so its rules hold for them too.
 */
#include "Anim/StateTreeText.h"

#include "lumet/FloatToInt.h"

#include <charconv>
#include <cmath>
#include <string>

namespace StateTreeText {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A leading '+' is allowed, as the C library's readers allow it.
std::string_view WithoutPlus(std::string_view text) {
    // std::from_chars takes no plus sign. A lone "+" and "+-5" keep theirs, and so are refused.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    return text;
}

// The piece up to the next comma (or the end), with every blank taken out; text moves past the comma.
std::string TakePiece(std::string_view& text) {
    const size_t comma = text.find(',');
    const std::string_view piece = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    std::string packed;
    for (const char c : piece) {
        // Blanks inside a number vanish as well: "1 2, 3" gives 12 and then 3.
        if (!IsBlank(c)) {
            packed.push_back(c);
        }
    }
    return packed;
}

// Reads count comma-separated reals (the caller has seen the commas); false for a piece that is no number.
bool ParseReals(std::string_view text, float* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (!ParseFloat(TakePiece(text), out[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

bool ParseInt(std::string_view text, int32_t& out) {
    text = WithoutPlus(Trim(text));
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first character that does not fit, so "12a" ends before the "a" and is
    // refused. On failure out keeps its old value.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return false;
    }
    out = value;
    return true;
}

bool ParseFloat(std::string_view text, float& out) {
    text = WithoutPlus(Trim(text));
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // std::from_chars also reads "inf" and "nan", which the last test turns away.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

bool ParseVector2(std::string_view text, vantor::core::vector2df& out) {
    float values[2];
    if (text.find(',') == std::string_view::npos || !ParseReals(text, values, 2)) {
        return false;
    }
    // Assigned only once both pieces are read, so "1, x" leaves out as it was.
    out = {values[0], values[1]};
    return true;
}

bool ParseVector3(std::string_view text, vantor::core::vector3df& out) {
    float values[3];
    const size_t first = text.find(',');
    // Two commas are required; "1, 2" is refused before anything is parsed.
    if (first == std::string_view::npos || text.find(',', first + 1) == std::string_view::npos ||
        !ParseReals(text, values, 3)) {
        return false;
    }
    out = vantor::core::vector3df(values[0], values[1], values[2]);
    return true;
}

bool ParseIndices(std::string_view text, int32_t* out, size_t count) {
    constexpr std::string_view kSeparators = " \t\r\n,;";
    for (size_t i = 0; i < count; ++i) {
        const size_t start = text.find_first_not_of(kSeparators);
        if (start == std::string_view::npos) {
            out[i] = 0;
            // The emptied text brings every later round here too: "7" with a count of 3 gives 7,
            // 0, 0.
            text = {};
            continue;
        }
        text.remove_prefix(start);
        const size_t end = text.find_first_of(kSeparators);
        float value = 0.0f;
        // Out of the integer range is as wrong as no number at all.
        if (!ParseFloat(text.substr(0, end), value) || std::fabs(value) >= 2147483520.0f) {
            // The slots filled before the bad piece keep their new values, unlike in the other
            // readers.
            return false;
        }
        out[i] = lumet::ClampToInt(value);
        // The separator stays at the front and is skipped by the next round's search.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    }
    return true;
}

} // namespace StateTreeText
