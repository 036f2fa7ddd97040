#pragma once

#include <string>
#include <string_view>

namespace platform::app {

// Writes a small file (user defaults, a document, a store) so that a crash or a power cut leaves either
// the old file or the new one whole, never a part: the contents go to the temporary file, which is
// flushed and synced to the disk, then renamed over the path, and the folder is synced so that the rename
// itself is kept. The folder is made when it is missing. False when a step failed: the file at the path
// is then untouched and the temporary file removed. The new file gets the permission bits of mode (a
// secret is written 0600, readable by its owner only, from its first byte on).
bool WriteFileAtomically(const std::string& path, std::string_view contents, const std::string& temporaryPath,
                         unsigned mode = 0644);

// The first half of the above for saves that rename several files together: the contents go to the path
// (made or truncated), flushed and synced to the disk. False when a step failed; the path is then removed.
bool WriteFileSynced(const std::string& path, std::string_view contents, unsigned mode = 0644);

} // namespace platform::app
