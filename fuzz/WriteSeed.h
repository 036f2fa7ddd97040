#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzseeds {

// Writes one seed file into the folder; false when it cannot.
inline bool WriteSeed(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

} // namespace fuzzseeds
