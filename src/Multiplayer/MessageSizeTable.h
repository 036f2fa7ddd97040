#pragma once

#include <cstddef>
#include <cstdint>

// The size of every message type, the type byte included; the writers, the readers and the receive parser
// share it, and it must agree byte for byte with the peers' table, so it is compiled in.
inline constexpr int kMessageTypeCount = 165;
// The entry of a message that carries its own length: a big-endian 16-bit count after the type byte that
// counts the whole message.
inline constexpr int32_t kVariableMessageSize = 0xFFFFFF;
extern const int32_t MpMessageSizeTable[kMessageTypeCount];

// The size of the message at bytes, from the table or its own length field, with `left` bytes there; 0 for a
// type outside 1..164, a variable message whose length field is cut off or whose length (1 or 2) is shorter than
// the type and length bytes. The size may exceed `left` or be
// negative (a hostile length field): callers check it against what is left.
int32_t GetMessageSize(const uint8_t* bytes, size_t left);
