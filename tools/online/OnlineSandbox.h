#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vesk::online {

// The bundle settings a run's sandbox gets so that the program finds the stand-ins: "KEY: VALUE" lines that
// replace the same keys of the bundle's settings file (the other lines stay as they are).
struct BundleSetting {
    std::string key;
    std::string value;
};

// The settings text with the given keys set: lines of other keys kept in their order, then the given ones.
std::string WithSettings(const std::string& settingsText, const std::vector<BundleSetting>& settings);

// Reads the file whole; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);
// Writes the file whole under a temporary name, then renames it into place; false when it cannot.
bool WriteWholeFile(const std::filesystem::path& path, const std::string& bytes);

} // namespace vesk::online
