#include "bkf/DataTextFormat.h"

#include <cstdio>
#include <cstring>

namespace bkf {

namespace {

bool IsFlag(char c) {
    return std::strchr("-+ #0", c) != nullptr && c != '\0';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Up to two digits at position; false when a third follows (no field of ours is that wide).
bool SkipNumber(std::string_view text, std::size_t& position) {
    int digits = 0;
    while (position < text.size() && IsDigit(text[position])) {
        if (++digits > 2) {
            return false;
        }
        ++position;
    }
    return true;
}

} // namespace

std::string FormatDataText(std::string_view text, std::initializer_list<int64_t> values) {
    std::string result;
    result.reserve(text.size() + 16);
    const int64_t* nextValue = values.begin();
    std::size_t position = 0;
    while (position < text.size()) {
        const char c = text[position];
        if (c != '%') {
            result += c;
            ++position;
            continue;
        }
        if (position + 1 < text.size() && text[position + 1] == '%') {
            result += '%';
            position += 2;
            continue;
        }
        // Parse the field; anything we do not fill is copied as it stands.
        std::size_t end = position + 1;
        std::string spec = "%";
        while (end < text.size() && IsFlag(text[end])) {
            spec += text[end++];
        }
        const std::size_t widthStart = end;
        bool valid = SkipNumber(text, end);
        spec.append(text.substr(widthStart, end - widthStart));
        if (valid && end < text.size() && text[end] == '.') {
            const std::size_t precisionStart = ++end;
            valid = SkipNumber(text, end);
            spec += '.';
            spec.append(text.substr(precisionStart, end - precisionStart));
        }
        while (valid && end < text.size() && (text[end] == 'h' || text[end] == 'l')) {
            ++end;
        }
        const char conversion = end < text.size() ? text[end] : '\0';
        if (!valid || (conversion != 'd' && conversion != 'i' && conversion != 'u') || nextValue == values.end()) {
            result += '%';
            ++position;
            continue;
        }
        char buffer[160];
        const int64_t value = *nextValue++;
        if (conversion == 'u') {
            spec += "llu";
            std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<unsigned long long>(value));
        } else {
            spec += "lld";
            std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<long long>(value));
        }
        result += buffer;
        position = end + 1;
    }
    return result;
}

} // namespace bkf
