/*
 * Obtains a 16-byte random key from a file, making the file when no usable one can be read.
 * LoadInstallKey does it all under one lock: it derives the path from the sandbox folder, tries
 * ReadKey, and otherwise fills the caller's array through FillRandom and hands it to
 * WriteFileAtomically. A new key counts only once that write has succeeded.
 */
#include "platform/app/InstallKey.h"

#include "platform/app/NSBundle.h"
#include "platform/app/WriteFileAtomically.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>

namespace platform::app {

namespace {

// Every byte from the kernel's generator, through interruptions and short reads.
bool FillRandom(uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t got = ::getrandom(bytes, count, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

// True when the file holds exactly one key.
bool ReadKey(const std::string& path, uint8_t (&key)[kInstallKeyBytes]) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file of 15 or 17 bytes counts as no key: the caller's array stays untouched and
    // LoadInstallKey goes on to make a new one.
    if (bytes.size() != kInstallKeyBytes) {
        return false;
    }
    std::memcpy(key, bytes.data(), kInstallKeyBytes);
    return true;
}

} // namespace

std::string InstallKeyPath() {
    const std::string home = NSHomeDirectory();
    return home.empty() ? std::string() : home + "/Library/Preferences/InstallKey.bin";
}

bool LoadInstallKey(uint8_t (&key)[kInstallKeyBytes]) {
    // One maker at a time, so that two threads asking first never keep two different keys.
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    const std::string path = InstallKeyPath();
    if (!path.empty() && ReadKey(path, key)) {
        return true;
    }
    // The chain stops at its first failure, so a partly filled key never reaches the disk.
    const bool kept = !path.empty() && FillRandom(key, kInstallKeyBytes) &&
                      WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(key), kInstallKeyBytes),
                                          path + ".new", 0600);
    if (!kept) {
        // The array may hold some or all of a key that was not kept.
        std::memset(key, 0, kInstallKeyBytes);
        std::fprintf(stderr, "[app] cannot keep the installation key in %s\n",
                     path.empty() ? "(no sandbox)" : path.c_str());
    }
    return kept;
}

} // namespace platform::app
