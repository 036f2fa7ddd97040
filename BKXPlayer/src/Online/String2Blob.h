#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The web service's packing of request records: bytes become a text of 6-bit symbols, taken from the
// lowest bit of each byte upwards, six at a time, the last partial group filled with zero bits; an input
// whose length is a non-zero multiple of 3 gets one more symbol, the value-0 character.

// The alphabet the server decodes by default (64 distinct characters that need no escaping in a query).
inline constexpr std::string_view kDefaultBlobAlphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_";
// The bundle setting that replaces the alphabet (it must match the server's).
inline constexpr const char* kBlobAlphabetSetting = "BlobAlphabet";

// Whether a text can serve as the alphabet: 64 distinct letters, digits, "-", "_", "." or "~".
bool IsValidBlobAlphabet(std::string_view alphabet);
// The bundle's alphabet when it sets a valid one, else the default.
std::string_view CurrentBlobAlphabet();

// Packs the bytes with the current alphabet.
std::string String2Blob(const uint8_t* data, size_t length);
std::string String2Blob(std::string_view text);
// Packs the bytes with the given (valid) alphabet.
std::string String2Blob(const uint8_t* data, size_t length, std::string_view alphabet);
