/*
 * Wraps std::filesystem and statvfs, and works out where the ubiquity containers live. That place
 * depends on s_root and s_available, which the static setters change and ubiquityRoot reads, under
 * s_mutex throughout. URLForUbiquityContainerIdentifier builds on ubiquityRoot and makes the
 * container's folder on demand.
 */
#include "platform/app/NSFileManager.h"

#include "platform/app/NSBundle.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace platform::app {

namespace {

std::mutex s_mutex;
std::string s_root;
bool s_available = true;

NSError FileError(const std::string& path, const std::error_code& code) {
    return NSError{"NSCocoaErrorDomain", code.value(), path + ": " + code.message()};
}

} // namespace

NSFileManager& NSFileManager::defaultManager() {
    static NSFileManager manager;
    return manager;
}

std::string NSFileManager::ubiquityRoot() {
    std::string root;
    {
        // Both settings are read under one lock, so a concurrent resetUbiquity is seen whole or
        // not at all. The lock is released before NSHomeDirectory goes to the device settings.
        std::lock_guard<std::mutex> lock(s_mutex);
        if (!s_available) {
            return {};
        }
        root = s_root;
    }
    if (root.empty()) {
        const std::string home = NSHomeDirectory();
        root = home.empty() ? std::string() : home + "/iCloud";
    }
    return root;
}

std::string NSFileManager::URLForUbiquityContainerIdentifier(const std::string& identifier) const {
    const std::string root = ubiquityRoot();
    if (root.empty() || identifier.empty()) {
        return {};
    }
    const std::string container = root + "/" + identifier;
    std::error_code error;
    std::filesystem::create_directories(container, error);
    // create_directories also returns false for a folder that already exists, so the outcome is
    // judged by what is at the path now; a regular file there yields an empty result.
    return std::filesystem::is_directory(container, error) ? container : std::string();
}

bool NSFileManager::fileExistsAtPath(const std::string& path) const {
    std::error_code error;
    // A path that cannot be examined counts as absent, since exists returns false when it sets the
    // error.
    return !path.empty() && std::filesystem::exists(path, error);
}

bool NSFileManager::createDirectoryAtPath(const std::string& path, bool intermediates, NSError* error) const {
    std::error_code code;
    const bool made =
        intermediates ? std::filesystem::create_directories(path, code) : std::filesystem::create_directory(path, code);
    // A false result with a clear code means the directory was already there: that is success, and
    // the caller's error stays untouched.
    if (!made && code && error != nullptr) {
        *error = FileError(path, code);
    }
    return !code;
}

bool NSFileManager::removeItemAtPath(const std::string& path, NSError* error) const {
    std::error_code code;
    const bool removed = std::filesystem::remove_all(path, code) > 0;
    if (!removed && error != nullptr) {
        *error = FileError(path, code ? code : std::make_error_code(std::errc::no_such_file_or_directory));
    }
    return removed;
}

void NSFileManager::setUbiquityRoot(const std::string& root) {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_root = root;
}

void NSFileManager::setUbiquityAvailable(bool available) {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_available = available;
}

void NSFileManager::resetUbiquity() {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_root.clear();
    s_available = true;
}

bool NSFileManager::freeSpaceOfFileSystemAtPath(const std::string& path, double& bytes, NSError& error) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) {
        error = NSError{"NSPOSIXErrorDomain", errno, std::strerror(errno)};
        return false;
    }
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks of
    // 4096 give 4096000 bytes. Converting before multiplying avoids integer overflow.
    bytes = static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize);
    return true;
}

} // namespace platform::app
