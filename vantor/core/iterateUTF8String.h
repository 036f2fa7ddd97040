#pragma once

#include <cstdint>

namespace vantor::core {

// Decodes one character of zero-terminated UTF-8 text and moves the pointer past it. The lead byte alone
// decides the step: below 0x80 (the terminating zero included) 1 byte, 110xxxxx 2, 1110xxxx 3, 11110xxx 4;
// a continuation byte or 11111xxx steps 1 byte and gives 0. The code point is built from the bytes passed
// over; continuation bytes are not tested, so overlong forms and surrogates come back as built. A sequence
// cut short by the terminating zero stops at that zero (the pointer then points at it) and gives the bits
// read before it.
uint32_t iterateUTF8String(const char*& text);

} // namespace vantor::core
