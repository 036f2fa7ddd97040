#include "vantor/core/iterateUTF8String.h"

namespace vantor::core {

uint32_t iterateUTF8String(const char*& text) {
    const auto lead = static_cast<uint8_t>(*text);
    int length = 1;
    uint32_t value = 0;
    if (lead < 0x80) {
        value = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07u;
    } else {
        ++text;
        return 0;
    }
    if (lead == 0) {
        // The terminator itself: the caller's loop ends here.
        ++text;
        return 0;
    }
    ++text;
    for (int index = 1; index < length; ++index) {
        const auto next = static_cast<uint8_t>(*text);
        if (next == 0) {
            // Never step past the terminating zero of a cut sequence.
            return value;
        }
        value = value << 6 | (next & 0x3Fu);
        ++text;
    }
    return value;
}

} // namespace vantor::core
