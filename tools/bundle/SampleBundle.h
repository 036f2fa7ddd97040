#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tools {

// Writers of the sample bundle's files, one per file, each into the bundle folder given.

// The first packs of the start-up: "sprites.bka" (with its texture-format variant "sprites0.bka"),
// "strings.bka" with the main text table in English, and "effects.bka".
void WriteStartupPacks(const std::filesystem::path& bundle);
// "eventParameters.xml", the tracker's event descriptions.
void WriteEventParameters(const std::filesystem::path& bundle);
// "levels.bka" holding "locations.bin": the location base names and the pack names.
void WriteLevelsPack(const std::filesystem::path& bundle, const std::vector<std::string>& locations,
                     const std::vector<std::string>& packNames);
// "menus.bka" and its texture-format variant.
void WriteMenusPack(const std::filesystem::path& bundle);
// "gol.bin" with the templates start-up hands to its services.
void WriteObjectLibrary(const std::filesystem::path& bundle);

// The whole sample bundle: every writer above (creates the folder).
void WriteSampleBundle(const std::filesystem::path& bundle);

} // namespace tools
