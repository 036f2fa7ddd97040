#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace fuzzseeds {

struct SeedFile {
    std::string name;
    std::string bytes;
};

// Writes one seed file into the folder; false, having said so, when it cannot.
inline bool WriteSeed(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
        return false;
    }
    return true;
}

// Seed bytes written out as numbers.
inline std::string SeedBytes(std::initializer_list<int> bytes) {
    std::string text;
    for (const int byte : bytes) {
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

// Writes every seed file into the folder, stopping at the first that cannot be written.
inline bool WriteSeeds(const std::filesystem::path& folder, const std::vector<SeedFile>& seeds) {
    for (const SeedFile& seed : seeds) {
        if (!WriteSeed(folder, seed.name, seed.bytes)) {
            return false;
        }
    }
    return true;
}

} // namespace fuzzseeds
