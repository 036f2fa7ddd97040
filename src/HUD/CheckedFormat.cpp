/*
 * Copies a text once from left to right, putting the value in at its first matching conversion.
 */
#include "HUD/CheckedFormat.h"

namespace {

std::string Fill(std::string_view format, char expected, std::string_view value) {
    std::string out;
    out.reserve(format.size() + value.size());
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // A '%' that ends the text gets '\0' as its neighbour and is copied unchanged.
        const char next = i + 1 < format.size() ? format[i + 1] : '\0';
        if (c == '%' && next == '%') {
            out += '%';
            ++i;
        } else if (c == '%' && next == expected && !filled) {
            // The value is not scanned again, so a '%' inside it survives.
            out += value;
            filled = true;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string FormatWithNumber(std::string_view format, int32_t value) {
    return Fill(format, 'd', std::to_string(value));
}

std::string FormatWithText(std::string_view format, std::string_view value) {
    return Fill(format, 's', value);
}
