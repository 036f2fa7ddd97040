#include "bkf/DataTextFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace bkf {

namespace {

// The flags a numeric field may carry; a text field takes only "-", the others being undefined for it.
constexpr const char* kNumberFlags = "-+ #0";
constexpr const char* kTextFlags = "-";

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

// One field of a data text as printf will be given it: "%", the flags, width and precision as written,
// without the length (the caller adds the one of the value it passes).
struct SDataField {
    std::string printfPrefix = "%";
    std::string flags;
    char conversion = '\0';
    // The position of the conversion letter.
    std::size_t end = 0;
};

// Reads the field whose "%" stands at position; false when it is too wide to be one of ours.
bool ParseField(std::string_view text, std::size_t position, SDataField& field) {
    std::size_t end = position + 1;
    while (end < text.size() && text[end] != '\0' && std::strchr(kNumberFlags, text[end]) != nullptr) {
        field.flags += text[end++];
    }
    field.printfPrefix += field.flags;
    const std::size_t widthStart = end;
    if (!SkipNumber(text, end)) {
        return false;
    }
    field.printfPrefix.append(text.substr(widthStart, end - widthStart));
    if (end < text.size() && text[end] == '.') {
        const std::size_t precisionStart = ++end;
        if (!SkipNumber(text, end)) {
            return false;
        }
        field.printfPrefix += '.';
        field.printfPrefix.append(text.substr(precisionStart, end - precisionStart));
    }
    while (end < text.size() && (text[end] == 'h' || text[end] == 'l')) {
        ++end;
    }
    field.conversion = end < text.size() ? text[end] : '\0';
    field.end = end;
    return true;
}

bool FlagsAllowed(const SDataField& field, const char* allowed) {
    return field.flags.find_first_not_of(allowed) == std::string::npos;
}

// printf of one value, into a text as long as it needs.
template <class Value> std::string PrintField(const std::string& format, Value value) {
    const int length = std::snprintf(nullptr, 0, format.c_str(), value);
    if (length <= 0) {
        return {};
    }
    std::string printed(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(printed.data(), printed.size(), format.c_str(), value);
    printed.resize(static_cast<std::size_t>(length));
    return printed;
}

// Copies the text with "%%" made "%" and every field that fill takes (fill returns true and appends its
// printed value) replaced; a field fill refuses is copied as it stands.
template <class Fill> std::string FormatFields(std::string_view text, Fill&& fill) {
    std::string result;
    result.reserve(text.size() + 16);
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
        SDataField field;
        if (ParseField(text, position, field) && fill(field, result)) {
            position = field.end + 1;
            continue;
        }
        result += '%';
        ++position;
    }
    return result;
}

} // namespace

std::string FormatDataText(std::string_view text, std::initializer_list<int64_t> values) {
    const int64_t* nextValue = values.begin();
    return FormatFields(text, [&](SDataField& field, std::string& result) {
        const char conversion = field.conversion;
        if ((conversion != 'd' && conversion != 'i' && conversion != 'u') || nextValue == values.end()) {
            return false;
        }
        const int64_t value = *nextValue++;
        if (conversion == 'u') {
            // A negative value prints as the C library prints that int: its 32 bits unsigned, when it fits.
            const bool fitsInt = value >= INT32_MIN && value < 0;
            const auto unsignedValue = fitsInt ? static_cast<unsigned long long>(static_cast<uint32_t>(value))
                                               : static_cast<unsigned long long>(value);
            result += PrintField(field.printfPrefix + "llu", unsignedValue);
        } else {
            result += PrintField(field.printfPrefix + "lld", static_cast<long long>(value));
        }
        return true;
    });
}

std::string FormatDataTextNumber(std::string_view text, double value) {
    bool taken = false;
    return FormatFields(text, [&](SDataField& field, std::string& result) {
        const char conversion = field.conversion;
        if (taken || (conversion != 'f' && conversion != 'g' && conversion != 'e')) {
            return false;
        }
        taken = true;
        result += PrintField(field.printfPrefix + conversion, value);
        return true;
    });
}

std::string FormatDataTextString(std::string_view text, std::string_view value) {
    bool taken = false;
    const std::string terminated(value);
    return FormatFields(text, [&](SDataField& field, std::string& result) {
        if (taken || field.conversion != 's' || !FlagsAllowed(field, kTextFlags)) {
            return false;
        }
        taken = true;
        result += PrintField(field.printfPrefix + 's', terminated.c_str());
        return true;
    });
}

std::string FormatDataTextString(std::string_view text, std::string_view value, int64_t number) {
    bool textTaken = false;
    bool numberTaken = false;
    const std::string terminated(value);
    return FormatFields(text, [&](SDataField& field, std::string& result) {
        if (!textTaken) {
            if (field.conversion != 's' || !FlagsAllowed(field, kTextFlags)) {
                return false;
            }
            textTaken = true;
            result += PrintField(field.printfPrefix + 's', terminated.c_str());
            return true;
        }
        if (numberTaken || (field.conversion != 'd' && field.conversion != 'i')) {
            return false;
        }
        numberTaken = true;
        result += PrintField(field.printfPrefix + "lld", static_cast<long long>(number));
        return true;
    });
}

std::string FormatDataTextString(std::string_view text, std::string_view first, std::string_view second) {
    const std::string values[] = {std::string(first), std::string(second)};
    size_t taken = 0;
    return FormatFields(text, [&](SDataField& field, std::string& result) {
        if (taken == std::size(values) || field.conversion != 's' || !FlagsAllowed(field, kTextFlags)) {
            return false;
        }
        result += PrintField(field.printfPrefix + 's', values[taken++].c_str());
        return true;
    });
}

} // namespace bkf
