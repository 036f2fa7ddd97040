#pragma once

// The fuzz targets by name. Each target's source defines its entry, which runs the target over one
// input (a libFuzzer build's LLVMFuzzerTestOneInput calls it); fuzz/CMakeLists.txt writes the table.
#include <cstddef>
#include <cstdint>
#include <span>

struct SFuzzTarget {
    const char* name;
    int (*run)(const std::uint8_t* data, std::size_t size);
};

// Every fuzz target of the build.
std::span<const SFuzzTarget> GetFuzzTargets();
