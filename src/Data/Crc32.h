#pragma once

#include <cstdint>

// The standard reflected CRC-32 (polynomial 0xEDB88320, initial value and final complement
// 0xFFFFFFFF) of length bytes; 0 for no bytes.
std::uint32_t Crc32(const void* bytes, int length);
