#include "Multiplayer/MessageSizeTable.h"

#include "Multiplayer/MessageWords.h"

// Ten types a row: 0-9, 10-19, ...
// clang-format off
const int32_t MpMessageSizeTable[kMessageTypeCount] = {
    0, 5, kVariableMessageSize, kVariableMessageSize, 1, kVariableMessageSize, 2, 6, 9, 2,
    1, 1, 2, 9, kVariableMessageSize, 1, 18, 1, 17, 44,
    10, 7, 4, 5, kVariableMessageSize, 2, 26, 30, 2, 8,
    2, 10, 2, 12, 6, 6, 2, 7, 1, 23,
    6, 19, 3, 4, 2, 2, 1, 4, 8, 3,
    15, 2, 2, 6, 2, 6, 781, kVariableMessageSize, 3, 1,
    1, 2, 13, 3, 1026, 9, 257, 3, 3, 6,
    3, 17, 15, 11, 9, 7, 4, 3, 11, 12,
    5, 6, 5, 5, 11, 4, 4, 4, 12, 19,
    18, kVariableMessageSize, 13, 14, 4, 5, 3, 4, 16, 18,
    28, 2, 4, 2, 3, 3, 7, 8, 4, 12,
    3, 10, 6, 2, 5, 4, 2, kVariableMessageSize, 8, 20,
    3, 3, 8, 8, 2, 6, 6, 6, 6, 2,
    7, kVariableMessageSize, 5, 1, 1, 11, 2, 2, 2, 3,
    3, 3, 3, 10, 15, 2, 3, 14, 7, 6,
    2, 2, 2, 9, 14, 7, 5, 25, 2, 3,
    3, 3, 3, 3, 6,
};
// clang-format on

int32_t GetMessageSize(const uint8_t* bytes, size_t left) {
    if (bytes == nullptr || left == 0 || bytes[0] == 0 || bytes[0] >= kMessageTypeCount) {
        return 0;
    }
    const int32_t size = MpMessageSizeTable[bytes[0]];
    if (size != kVariableMessageSize) {
        return size;
    }
    // The length is a signed 16-bit field, as the peers read it. A length below the three bytes of the type and
    // the length itself holds no message (stepping by it would read the length as the next type).
    if (left < 3) {
        return 0;
    }
    const int32_t length = static_cast<int16_t>(message_words::GetHalf(bytes + 1));
    return length > 0 && length < 3 ? 0 : length;
}
