#pragma once

#include <bit>
#include <cstdint>
#include <string>

// Appending little-endian values to a file image held in a string: the byte order of every file the
// writers make.
namespace tools {

inline void put16(std::string& out, uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

inline void put32(std::string& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

inline void put64(std::string& out, uint64_t value) {
    put32(out, static_cast<uint32_t>(value));
    put32(out, static_cast<uint32_t>(value >> 32));
}

inline void putFloat(std::string& out, float value) {
    put32(out, std::bit_cast<uint32_t>(value));
}

} // namespace tools
