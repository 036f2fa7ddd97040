/*
 * Wraps the C string and memory functions and adds a bounded copy and a case-insensitive compare.
 * The plain wrappers keep the C rules: valid pointers, enough room, no overlap in copies.
 */
#include "bkf/Text.h"

#include <cstring>

namespace bkf {

std::size_t Strlen(const char* text) {
    return std::strlen(text);
}
char* Strcpy(char* destination, const char* source) {
    return std::strcpy(destination, source);
}
int Strcmp(const char* a, const char* b) {
    return std::strcmp(a, b);
}
int Strncmp(const char* a, const char* b, std::size_t count) {
    return std::strncmp(a, b, count);
}
const char* Strstr(const char* text, const char* part) {
    return std::strstr(text, part);
}
const char* Strrchr(const char* text, int character) {
    return std::strrchr(text, character);
}
void* Memset(void* destination, int value, std::size_t count) {
    return std::memset(destination, value, count);
}
void* Memcpy(void* destination, const void* source, std::size_t count) {
    return std::memcpy(destination, source, count);
}

// Truncates to fit and keeps one byte for the terminator: size 4 and "hello" give "hel". A null
// source gives an empty string.
char* Strcpy_s(char* destination, std::size_t size, const char* source) {
    if (destination == nullptr || size == 0) {
        return destination;
    }
    std::size_t length = 0;
    if (source != nullptr) {
        while (length + 1 < size && source[length] != '\0') {
            destination[length] = source[length];
            ++length;
        }
    }
    destination[length] = '\0';
    return destination;
}

// Folds only ASCII a to z, to upper case, and compares unsigned bytes. "abc" against "ABD" gives
// -1 (67 against 68). A shorter string meets its 0 first and sorts lower, so neither is read past
// its end.
int Stricmp(const char* a, const char* b) {
    auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; };
    for (;; ++a, ++b) {
        const int left = upper(static_cast<unsigned char>(*a));
        const int right = upper(static_cast<unsigned char>(*b));
        if (left != right) {
            return left < right ? -1 : 1;
        }
        if (left == 0) {
            return 0;
        }
    }
}

} // namespace bkf
