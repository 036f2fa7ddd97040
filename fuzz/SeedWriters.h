#pragma once

// The seed writers by the name of the fuzz target whose seeds they write. A writer fills the folder
// given with its seed files and answers false, having said why, when it cannot; fuzz/CMakeLists.txt
// writes the table.
#include <filesystem>
#include <span>

struct SSeedWriter {
    const char* target;
    bool (*write)(const std::filesystem::path& folder);
};

// Every seed writer of the build.
std::span<const SSeedWriter> GetSeedWriters();
