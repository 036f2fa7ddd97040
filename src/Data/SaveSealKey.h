#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The key that seals the saves: the bundle's "SaveSealKey" setting, four 32-bit words, each written as
// eight hex digits (32 in all). Saves move between devices and builds, so the bundle keeps one value;
// the code holds none. The value is never logged.
using SaveSealKey = std::array<std::uint32_t, 4>;

inline constexpr const char* kSaveSealKeySetting = "SaveSealKey";

// The key the text spells, or nothing when it is not exactly 32 hex digits.
std::optional<SaveSealKey> ParseSaveSealKey(std::string_view text);

// The key of the bundle's settings; without a valid one a log line says that saves are neither sealed
// nor opened, and the result is empty.
std::optional<SaveSealKey> ReadSaveSealKey();
