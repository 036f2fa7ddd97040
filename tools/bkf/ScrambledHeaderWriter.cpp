/*
 * Stores a copy of the caller's bytes with a scrambled start.
 */
#include "tools/bkf/ScrambledHeaderWriter.h"

#include "bkf/HeaderScramble.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace tools {

bool WriteScrambledHeaderFile(const std::string& path, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> stored(bytes, bytes + size);
    // Shorter data is scrambled over its own length: two bytes pass 2.
    bkf::HeaderScramble::ScrambleAt(stored.data(), static_cast<int>(stored.size() < 4 ? stored.size() : 4), 0);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
    file.close();
    // Read after the close, so a failed open, write or flush all give false.
    return !file.fail();
}

} // namespace tools
