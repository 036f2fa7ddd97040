#pragma once

#include <cstddef>
#include <cstdint>

// Restores bytes that the pack writer scrambled with the seed (the names of a pack's directory and
// its scrambled entries). Source and destination may be the same buffer. The generator state lives
// in the call, so calls may run on several threads at once.
void DescrambleBytes(const void* source, std::size_t length, void* destination, uint32_t seed);
