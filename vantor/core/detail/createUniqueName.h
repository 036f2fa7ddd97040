#pragma once

#include "vantor/memory/ProcessBuffer.h"

#include <cstddef>
#include <cstring>

namespace vantor::core::detail {

// A name of at most maxLength characters that the predicate finds free: the name itself, else the name
// followed by a suffix of capital letters, "A" to "Z", then "AA" to "AZ", then "BAA" onward (the suffix
// grows by one letter each time its last letter passes "Z"). Null when the name is taken and no suffix
// fits. The result lives in the calling thread's process buffer: the caller gives it back with
// releaseProcessBuffer.
template <class Predicate> char* createUniqueName(const char* name, std::size_t maxLength, Predicate isFree) {
    char* buffer = static_cast<char*>(allocProcessBuffer(maxLength + 1));
    if (buffer == nullptr) {
        return nullptr;
    }
    const std::size_t nameLength = name != nullptr ? strnlen(name, maxLength) : 0;
    std::memcpy(buffer, name != nullptr ? name : "", nameLength);
    buffer[nameLength] = '\0';
    if (isFree(static_cast<const char*>(buffer))) {
        return buffer;
    }
    std::size_t length = nameLength;
    if (length >= maxLength) {
        releaseProcessBuffer(buffer);
        return nullptr;
    }
    buffer[length++] = 'A';
    buffer[length] = '\0';
    while (!isFree(static_cast<const char*>(buffer))) {
        if (buffer[length - 1] < 'Z') {
            ++buffer[length - 1];
            continue;
        }
        if (length >= maxLength) {
            releaseProcessBuffer(buffer);
            return nullptr;
        }
        buffer[length++] = 'A';
        buffer[length] = '\0';
        for (std::size_t letter = length - 1; letter-- > nameLength;) {
            if (buffer[letter] != 'Z') {
                ++buffer[letter];
                break;
            }
            buffer[letter] = 'A';
        }
    }
    return buffer;
}

} // namespace vantor::core::detail
