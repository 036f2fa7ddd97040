#pragma once

#include <cstddef>

// The game's version text: "1.0.0" followed by the one-letter build suffix.
inline constexpr const char* kGameVersion = "1.0.0";
inline constexpr const char* kGameBuildSuffix = "c";

// Writes the version text with its terminating zero into the buffer when it fits, and nothing when it does
// not. Returns the size the text needs with its zero (7), so a caller can tell a short buffer.
std::size_t GetGameVersionString(char* buffer, std::size_t size);
