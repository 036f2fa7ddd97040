/*
 * Converts attribute values between their binary form and their text form, and text between narrow
 * and wide characters. Malformed input is not reported: the parsers answer with 0 or the nearest
 * limit, and decodeHex fills with zeroes. The numeric and hexadecimal helpers work on narrow text,
 * so wide text passes through narrowText first.
 */
#include "vantor/io/AttributeText.h"

#include "vantor/core/fast_atof.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace vantor::io {

namespace {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return 0;
}

template <class CharT, class String> void copyTextInto(const String& text, CharT* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) {
        return;
    }
    // The early return for size 0 keeps size - 1 from wrapping around. With size 4, "abcdef" is
    // cut to "abc" and its terminator.
    const std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
    text.copy(buffer, length);
    buffer[length] = CharT(0);
}

} // namespace

core::stringc narrowText(const wchar_t* text) {
    core::stringc narrow;
    if (text != nullptr) {
        narrow.reserve(std::wcslen(text));
        for (const wchar_t* c = text; *c != L'\0'; ++c) {
            // Characters above 0xFF lose their upper bits: 0x0141 becomes 0x41, "A".
            narrow += static_cast<char>(static_cast<uint32_t>(*c) & 0xFF);
        }
    }
    return narrow;
}

core::stringc narrowText(const core::stringw& text) {
    core::stringc narrow(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        narrow[i] = static_cast<char>(static_cast<uint32_t>(text[i]) & 0xFF);
    }
    return narrow;
}

core::stringw widenText(const char* text) {
    core::stringw wide;
    if (text != nullptr) {
        wide.reserve(std::strlen(text));
        for (const char* c = text; *c != '\0'; ++c) {
            // The cast to signed char makes the result independent of whether plain char is signed
            // on the platform. Byte 0xE9 becomes -23, whose low 8 bits are 0xE9 again, so
            // narrowText restores it.
            wide += static_cast<wchar_t>(static_cast<signed char>(*c));
        }
    }
    return wide;
}

core::stringw widenText(const core::stringc& text) {
    core::stringw wide(text.size(), L'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        wide[i] = static_cast<wchar_t>(static_cast<signed char>(text[i]));
    }
    return wide;
}

void copyText(const core::stringc& text, char* buffer, std::size_t size) {
    copyTextInto(text, buffer, size);
}

void copyText(const core::stringw& text, wchar_t* buffer, std::size_t size) {
    copyTextInto(text, buffer, size);
}

core::stringc formatInt(int32_t value) {
    // "-2147483648" and its terminator fit in the 17 characters the text form allows.
    char buffer[17];
    std::snprintf(buffer, sizeof(buffer), "%d", static_cast<int>(value));
    return core::stringc(buffer);
}

core::stringc formatFloat(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(value));
    return core::stringc(buffer);
}

int32_t parseInt(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    // strtoll sets errno when a number overflows; restoring it keeps a parse from disturbing a
    // caller's own error check.
    const int savedErrno = errno;
    // long long has at least 64 bits, so 3000000000 arrives whole and is clamped below; still
    // larger numbers come back as the limits of long long and clamp the same way.
    const long long value = std::strtoll(text, nullptr, 10);
    errno = savedErrno;
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

float parseFloat(const char* text) {
    float value = 0.0f;
    if (text != nullptr) {
        core::fast_atof_move(text, value);
    }
    return value;
}

int32_t truncateToInt(float value) {
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    // 2^31 is exact as a float; everything at or above it, and below -2^31, saturates.
    if (value >= 2147483648.0f) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483648.0f) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

core::stringc encodeHex(const void* bytes, int32_t count) {
    static const char kDigits[] = "0123456789abcdef";
    core::stringc text;
    if (bytes == nullptr || count <= 0) {
        return text;
    }
    const auto* data = static_cast<const uint8_t*>(bytes);
    text.resize(static_cast<std::size_t>(count) * 2);
    for (int32_t i = 0; i < count; ++i) {
        // Byte 0x3F gives "3" and then "f".
        text[static_cast<std::size_t>(i) * 2] = kDigits[data[i] >> 4];
        text[static_cast<std::size_t>(i) * 2 + 1] = kDigits[data[i] & 0xF];
    }
    return text;
}

void decodeHex(const core::stringc& text, void* out, int32_t maxLength) {
    if (out == nullptr || maxLength <= 0) {
        return;
    }
    auto* bytes = static_cast<uint8_t*>(out);
    // Clearing first means that a text shorter than the buffer leaves zeroes behind its last byte.
    std::memset(bytes, 0, static_cast<std::size_t>(maxLength));
    // The text ends at its first terminator, as a C text would.
    const std::size_t length = std::strlen(text.c_str());
    for (std::size_t p = 0; p < static_cast<std::size_t>(maxLength) && 2 * p < length; ++p) {
        const int high = hexDigitValue(text[2 * p]);
        // An odd digit at the end fills only the upper half: "a5c" decodes to 0xA5, 0xC0.
        if (2 * p + 1 >= length) {
            bytes[p] = static_cast<uint8_t>(high * 16);
            return;
        }
        bytes[p] = static_cast<uint8_t>(high * 16 + hexDigitValue(text[2 * p + 1]));
    }
}

} // namespace vantor::io
