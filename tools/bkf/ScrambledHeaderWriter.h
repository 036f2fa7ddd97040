#pragma once

#include <cstddef>
#include <string>

namespace tools {

// Writes the data to the file with its first four bytes scrambled, as the framework's file streams
// expect of a file opened with the header-scramble flag. True when the whole file was written.
bool WriteScrambledHeaderFile(const std::string& path, const void* data, std::size_t size);

} // namespace tools
