#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace tools::online {

// The back end's storage kept between runs of the online stand-in in one sandbox, as the real back end keeps a
// player's records between sessions: "stand-in storage 1\n", then per record "NAME_LENGTH DATA_LENGTH\n", the
// name ("owner/key"), the data and "\n".
std::string StorageFileText(const std::map<std::string, std::string>& records);
// The records of a storage file's text; false with the reason for a text that is not one (no header, a length
// past the text, a name without its owner), the records left empty.
bool ParseStorageFileText(const std::string& text, std::map<std::string, std::string>& records, std::string& why);

// Writes the file whole (through a file beside it, then renamed over it); false when it cannot be written.
bool WriteStorageFile(const std::filesystem::path& file, const std::map<std::string, std::string>& records);
// Reads the file; true with no records for a missing file, false with the reason for a file that cannot be read
// or is not a storage file.
bool ReadStorageFile(const std::filesystem::path& file, std::map<std::string, std::string>& records,
                     std::string& why);

} // namespace tools::online
