#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tools {

// The Ogg pages of a file, for tests and fuzz targets that damage Ogg Vorbis files on purpose.
// The starts of the whole pages laid one after another from the file's first byte (each at its capture
// pattern "OggS", its segment table and body inside the file); the walk stops at the first byte that
// begins no such page.
std::vector<std::size_t> OggPageStarts(const std::string& file);
// Where the body of the page at start begins: after its 27 bytes and its segment table.
std::size_t OggPageBodyStart(const std::string& file, std::size_t start);
// The file with the checksum of each of those pages made right again (libogg's).
std::string WithOggPageChecksums(std::string file);

} // namespace tools
