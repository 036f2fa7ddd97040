#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Keeps a save file that the social web service sent back: only a save of this game, named as one of
// its save files, no larger than a save can be and passing the checks a save read from the disk gets
// (its container's format, length and seal). It replaces the file whole or not at all, as saves are
// written. Anything else is refused with a log line and every file stays as it was.
constexpr std::size_t kMaxDownloadedSaveBytes = 1024 * 1024;

// fileName: the plain name in Documents ("a1.dat"). True when the file was replaced.
bool KeepDownloadedSave(const std::string& fileName, std::string_view bytes);

// Hands KeepDownloadedSave to the social bridge, which keeps no download without it.
void InstallDownloadedSaveKeeper();
