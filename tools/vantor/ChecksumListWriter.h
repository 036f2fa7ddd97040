#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// One record of a checksum file: a text, the file name and the file's CRC-32.
struct ChecksumRecord {
    std::string text;
    std::string fileName;
    uint32_t checksum;
};

// The checksum file the engine's file system loads: one line per record, the checksum as a signed
// decimal number, then the marker, all scrambled with the key.
std::string WriteChecksumList(const std::vector<ChecksumRecord>& records, int32_t key);

// The same over a text of the caller's (the marker is appended, then all is scrambled).
std::string ScrambleChecksumText(const std::string& text, int32_t key);

} // namespace tools
