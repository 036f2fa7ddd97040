#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::gamekit {

// One available session as its rendezvous file announces it.
struct PeerAnnouncement {
    std::string path;
    pid_t process = 0;
    uint16_t port = 0;
    std::string sessionId;
    std::string displayName;
};

// The files through which sessions on this machine find each other: an available session writes one file
// ("gamekit-<pid>-<port>.peer": port, process id, session id and display name, a line each) into the folder;
// the others list the folder. A file whose process is gone is stale: it is removed, never listed.
class PeerRendezvous {
public:
    // Where the files go: the sandbox's temp/ folder beside the bundle, else the system's temporary folder.
    static std::string DefaultDirectory();
    // Tests put their sessions' files elsewhere; empty goes back to the default.
    static void SetDirectory(const std::string& directory);
    static std::string Directory();

    // Writes this process's file for the session's port; false (and no file) when it cannot be written.
    static bool Announce(uint16_t port, const std::string& sessionId, const std::string& displayName,
                         std::string& path);
    static void Withdraw(const std::string& path);
    // The live announcements of a session id, but for the one on ownPort of this process.
    static std::vector<PeerAnnouncement> List(const std::string& sessionId, uint16_t ownPort);

    // Reads one file's text; false for one that is not an announcement (short, oversized, bad numbers).
    static bool Parse(const std::string& text, PeerAnnouncement& announcement);
};

} // namespace platform::gamekit
