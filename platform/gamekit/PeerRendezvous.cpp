/*
 * Lets sessions in different processes find each other through small text files in a common
 * directory. Announce writes a file holding port, process, session id and display name, List reads
 * back those of one session id, and Withdraw removes one by the path Announce gave. Files are
 * checked strictly on reading, and those whose process has ended are deleted during a listing.
 * Sessions meet only if their processes arrive at the same directory.
 */
#include "platform/gamekit/PeerRendezvous.h"

#include "platform/device/DeviceSettings.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace platform::gamekit {

namespace {

constexpr const char* kPrefix = "gamekit-";
constexpr const char* kSuffix = ".peer";
// An announcement is four short lines; anything longer is not one of ours.
constexpr std::size_t kLargestFile = 512;

std::mutex g_directoryMutex;
std::string g_directory;

bool ProcessIsAlive(pid_t process) {
    // Signal 0 tests for existence without sending anything. An error other than ESRCH, such as
    // lacking permission, still means the process exists. The check for a positive id matters
    // because kill treats zero and negative ids as process groups.
    return process > 0 && (kill(process, 0) == 0 || errno != ESRCH);
}

bool HasSuffix(const std::string& name, const std::string& suffix) {
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool ReadSmallFile(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    // One byte more than the limit, so an oversized file shows itself: 512 bytes read are
    // accepted, 513 are refused, and the rest need not be read.
    char buffer[kLargestFile + 1];
    file.read(buffer, sizeof buffer);
    const std::streamsize read = file.gcount();
    if (read <= 0 || static_cast<std::size_t>(read) > kLargestFile) {
        return false;
    }
    text.assign(buffer, static_cast<std::size_t>(read));
    return true;
}

} // namespace

std::string PeerRendezvous::DefaultDirectory() {
    const std::string bundle = device::GetDeviceSettings().bundlePath;
    // The directory lies beside the bundle, so "/apps/Game.app" gives "/apps/temp" and
    // applications laid out in the same folder share it.
    const std::size_t slash = bundle.find_last_of('/');
    if (!bundle.empty() && slash != std::string::npos) {
        return bundle.substr(0, slash) + "/temp";
    }
    const char* temporary = std::getenv("TMPDIR");
    return temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
}

void PeerRendezvous::SetDirectory(const std::string& directory) {
    const std::lock_guard<std::mutex> lock(g_directoryMutex);
    g_directory = directory;
}

std::string PeerRendezvous::Directory() {
    {
        const std::lock_guard<std::mutex> lock(g_directoryMutex);
        // An empty override means none is set. The lock ends with this block, so it is not held
        // while DefaultDirectory takes the settings lock.
        if (!g_directory.empty()) {
            return g_directory;
        }
    }
    return DefaultDirectory();
}

bool PeerRendezvous::Announce(uint16_t port, const std::string& sessionId, const std::string& displayName,
                              std::string& path) {
    // Process and port together keep names apart, as in "gamekit-1234-50000.peer". The partial
    // file adds ".part" and so fails List's suffix test. On failure path is left empty, which
    // Withdraw ignores.
    path = Directory() + "/" + kPrefix + std::to_string(getpid()) + "-" + std::to_string(port) + kSuffix;
    // Written aside and renamed, so a lister never reads half a file.
    const std::string partial = path + ".part";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file << port << '\n' << getpid() << '\n' << sessionId << '\n' << displayName << '\n';
        // Flushing brings a write error to light before the rename; the enclosing block then
        // closes the file.
        if (!file.flush()) {
            std::remove(partial.c_str());
            path.clear();
            return false;
        }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        path.clear();
        return false;
    }
    return true;
}

void PeerRendezvous::Withdraw(const std::string& path) {
    if (!path.empty()) {
        std::remove(path.c_str());
    }
}

// Expects the four lines in the order Announce writes them. On false, announcement may already be
// partly filled, so its contents count only on true.
bool PeerRendezvous::Parse(const std::string& text, PeerAnnouncement& announcement) {
    if (text.empty() || text.size() > kLargestFile) {
        return false;
    }
    std::istringstream lines(text);
    std::string port;
    std::string process;
    if (!std::getline(lines, port) || !std::getline(lines, process) ||
        !std::getline(lines, announcement.sessionId) || !std::getline(lines, announcement.displayName)) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long portValue = std::strtoul(port.c_str(), &end, 10);
    // The end check refuses "50000x" and the range check refuses "70000". An empty line needs its
    // own test, because strtoul stops at the terminating zero there as well.
    if (port.empty() || *end != '\0' || errno != 0 || portValue == 0 || portValue > 65535) {
        return false;
    }
    errno = 0;
    const long processValue = std::strtol(process.c_str(), &end, 10);
    if (process.empty() || *end != '\0' || errno != 0 || processValue <= 0) {
        return false;
    }
    announcement.port = static_cast<uint16_t>(portValue);
    announcement.process = static_cast<pid_t>(processValue);
    return !announcement.sessionId.empty() && !announcement.displayName.empty();
}

std::vector<PeerAnnouncement> PeerRendezvous::List(const std::string& sessionId, uint16_t ownPort) {
    std::vector<PeerAnnouncement> peers;
    const std::string directory = Directory();
    DIR* folder = opendir(directory.c_str());
    if (folder == nullptr) {
        return peers;
    }
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.rfind(kPrefix, 0) != 0 || !HasSuffix(name, kSuffix)) {
            continue;
        }
        PeerAnnouncement announcement;
        announcement.path = directory + "/" + name;
        std::string text;
        // Also passes over a file that was withdrawn between readdir and this read.
        if (!ReadSmallFile(announcement.path, text) || !Parse(text, announcement)) {
            continue;
        }
        // A process that ended without withdrawing leaves its file behind, and whichever lister
        // meets it clears it away, whatever its session id.
        if (!ProcessIsAlive(announcement.process)) {
            std::remove(announcement.path.c_str());
            continue;
        }
        // Both process and port must match for an entry to be the caller's own, so two sessions
        // within one process can still list each other.
        if (announcement.sessionId != sessionId || (announcement.process == getpid() && announcement.port == ownPort)) {
            continue;
        }
        peers.push_back(std::move(announcement));
    }
    closedir(folder);
    return peers;
}

} // namespace platform::gamekit
