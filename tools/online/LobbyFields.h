#pragma once

#include <cstdint>
#include <string>

// Big-endian fields of the lobby protocol, as the lobby stand-in writes its answers and tests write the lobby's
// messages: integers, a byte, and texts after their 16-bit length.
namespace tools::online {

inline std::string LobbyInt(int32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}
inline std::string LobbyShort(uint16_t value) {
    return {static_cast<char>(value >> 8), static_cast<char>(value)};
}
inline std::string LobbyByte(uint8_t value) {
    return std::string(1, static_cast<char>(value));
}
inline std::string LobbyText(const std::string& text) {
    return LobbyShort(static_cast<uint16_t>(text.size())) + text;
}

} // namespace tools::online
