/*
 * Saves a file in two stages: the contents are written and synced under a temporary name, then
 * renamed over the target, whose folder is synced last. Each stage starts only after the one
 * before it succeeded, so the target is not touched until a complete copy is on the disk. The
 * first stage can also be called alone, and then it truncates its path directly.
 */
#include "platform/app/WriteFileAtomically.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace platform::app {

namespace {

// Every byte written, through interruptions and short writes.
bool WriteWhole(int descriptor, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(descriptor, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A write may take just part of the bytes: if 4096 of 10000 go out, the next pass starts
        // at the remaining 5904.
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void SyncFolderOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent part, so its folder is the current directory. Failure here is
    // not reported, since the rename has already taken effect.
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

bool WriteFileSynced(const std::string& path, std::string_view contents, unsigned mode) {
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        // The error is left unread because a folder that could not be made shows up as a failed
        // open below.
        std::filesystem::create_directories(folder, error);
    }
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (descriptor < 0) {
        return false;
    }
    // A file left by an earlier run keeps its old bits: they are set before any byte goes in.
    const bool written = ::fchmod(descriptor, static_cast<mode_t>(mode)) == 0 && WriteWhole(descriptor, contents) &&
                         ::fsync(descriptor) == 0;
    // Closing can report a late write error, so its result counts towards success too.
    const bool closed = ::close(descriptor) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view contents, const std::string& temporaryPath,
                         unsigned mode) {
    if (path.empty() || temporaryPath.empty()) {
        return false;
    }
    if (!WriteFileSynced(temporaryPath, contents, mode)) {
        return false;
    }
    // A rename does not cross file systems, so the temporary path has to be on the same one as the
    // target.
    if (std::rename(temporaryPath.c_str(), path.c_str()) != 0) {
        std::remove(temporaryPath.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

} // namespace platform::app
