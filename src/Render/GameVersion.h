#pragma once

#include <cstddef>

// The game's version text: "1.0.0" followed by the build suffix.
inline constexpr const char* kGameVersion = "1.0.0";
inline constexpr const char* kGameBuildSuffix = "";

// Writes the version text, NUL-terminated and cut to fit, into the buffer.
void GetGameVersionString(char* buffer, std::size_t size);
