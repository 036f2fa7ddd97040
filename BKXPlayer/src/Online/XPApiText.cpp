// The text, field and number utilities of the library.
#include "BKXPlayer/src/Online/XPApi.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>

namespace {

// The start and end (exclusive) of field n, or false when the record has fewer fields.
bool FindField(const char* record, int n, char separator, size_t& start, size_t& end) {
    if (record == nullptr || n < 0) {
        return false;
    }
    size_t position = 0;
    // Each step moves just past one separator. In "a||c", field 1 starts and ends at 2 and is
    // empty, while field 2 runs from 3 to 4. A closing separator is followed by one more, empty
    // field, and an empty record has an empty field 0.
    for (int field = 0; field < n; ++field) {
        const char* next = std::strchr(record + position, separator);
        if (next == nullptr) {
            return false;
        }
        position = static_cast<size_t>(next - record) + 1;
    }
    start = position;
    const char* stop = std::strchr(record + start, separator);
    end = stop == nullptr ? std::strlen(record) : static_cast<size_t>(stop - record);
    return true;
}

void CopyBounded(const char* from, size_t length, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) {
        return;
    }
    // One byte is kept back for the terminating zero: a 10-character field in an 8-byte buffer
    // keeps 7.
    const size_t copied = length < outSize - 1 ? length : outSize - 1;
    std::memcpy(out, from, copied);
    out[copied] = '\0';
}

} // namespace

int XP_API_GET_FIELD(const char* record, char* out, size_t outSize, int n, char separator) {
    XP_API_GET_FIELD_POS(record, out, outSize, n, separator);
    return 0;
}

int XP_API_GET_FIELD_POS(const char* record, char* out, size_t outSize, int n, char separator) {
    size_t start = 0;
    size_t end = 0;
    if (!FindField(record, n, separator, start, end)) {
        CopyBounded("", 0, out, outSize);
        return -1;
    }
    CopyBounded(record + start, end - start, out, outSize);
    // An empty field answers -1 just like a missing one; XP_API_GET_FIELD_DUP can tell the two
    // apart, since it gives the offset of an empty field.
    return end > start ? static_cast<int>(start) : -1;
}

int XP_API_GET_FIELD_DUP(const char* record, std::string& out, int n, char separator) {
    size_t start = 0;
    size_t end = 0;
    out.clear();
    if (!FindField(record, n, separator, start, end)) {
        return -1;
    }
    // Up to the first character of field n + 1: the separator that follows comes along.
    const size_t stop = record[end] == separator ? end + 1 : end;
    // With "a|b|c", field 1 has start 2, end 3 and stop 4, so out is "b|" and the answer 2. Field
    // 2 ends at the terminating zero and is copied as "c" alone.
    out.assign(record + start, stop - start);
    return static_cast<int>(start);
}

char* XP_API_ITOA(int value, char* out, int radix) {
    if (out == nullptr) {
        return out;
    }
    // An unsupported radix gives an empty text; a radix of 0 would otherwise divide by zero and 1
    // would never finish.
    if (radix < 2 || radix > 36) {
        out[0] = '\0';
        return out;
    }
    constexpr const char* kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Work on the magnitude as unsigned, so the most negative value has one too.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    // Radix 2 is the longest case with 32 digits; the sign and the terminating zero bring out to
    // its 34 bytes.
    char reversed[33];
    int count = 0;
    // Digits come lowest first and are turned round below: -255 in radix 16 yields F, F and ends
    // as "-FF". The test stands at the end so that 0 still produces one digit.
    do {
        reversed[count++] = kDigits[magnitude % static_cast<unsigned>(radix)];
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude != 0);
    int written = 0;
    if (value < 0) {
        out[written++] = '-';
    }
    while (count > 0) {
        out[written++] = reversed[--count];
    }
    out[written] = '\0';
    return out;
}

int XP_API_ATOI(const char* text) {
    return text == nullptr ? 0 : std::atoi(text);
}

double XP_API_ATOF(const char* text) {
    return text == nullptr ? 0.0 : std::atof(text);
}

int XP_API_STRLEN(const char* text) {
    return text == nullptr ? 0 : static_cast<int>(std::strlen(text));
}

char* XP_API_STRDUP(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const size_t length = std::strlen(text);
    // The parentheses zero the array, which supplies the terminator that the memcpy below does not
    // copy.
    char* copy = new char[length + 1]();
    std::memcpy(copy, text, length);
    return copy;
}

int XP_API_STRICMP(const char* a, const char* b) {
    // Both texts must be non-null here, unlike in the functions around it that test for null.
    return ::strcasecmp(a, b);
}

const char* XP_API_STRCHR(const char* text, char c, int first) {
    if (text == nullptr) {
        return nullptr;
    }
    return first == 1 ? std::strchr(text, c) : std::strrchr(text, c);
}

void XP_API_TOLOWER(const char* text, char* out) {
    if (text == nullptr || out == nullptr) {
        return;
    }
    size_t i = 0;
    for (; text[i] != '\0'; ++i) {
        // Only ASCII letters change, whatever the locale, so the bytes of multi-byte characters
        // pass through. Each byte is written at the index it was read from, so out may be text
        // itself; otherwise it needs room for the whole text and its zero.
        out[i] = (text[i] >= 'A' && text[i] <= 'Z') ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    }
    out[i] = '\0';
}

char* XP_API_TRIM_LEADING_SPACES(char* text) {
    if (text == nullptr) {
        return text;
    }
    size_t skip = 0;
    while (text[skip] == ' ' || text[skip] == '\t') {
        ++skip;
    }
    if (skip > 0) {
        // The two ranges overlap, hence memmove; the extra byte carries the terminating zero
        // along.
        std::memmove(text, text + skip, std::strlen(text + skip) + 1);
    }
    return text;
}
