#pragma once

#include "platform/app/NSError.h"

#include <string>

namespace platform::app {

// The file-system services the game asks the platform for, and the file manager's share of iCloud: the
// ubiquity container, a folder of the sandbox here ("<sandbox>/iCloud/<identifier>" unless a test moves
// the root), and the few file operations the iCloud copy of a save uses. Paths stand for the file URLs
// of the device. Thread-safe.
class NSFileManager {
public:
    static NSFileManager& defaultManager();

    // The bytes free to the application on the file system that holds the path. False with the error
    // (domain "NSPOSIXErrorDomain" and the system's error number) when they cannot be read.
    static bool freeSpaceOfFileSystemAtPath(const std::string& path, double& bytes, NSError& error);

    // The container's folder (made when missing), without a trailing separator; empty while iCloud is
    // not available or the folder cannot be made.
    std::string URLForUbiquityContainerIdentifier(const std::string& identifier) const;
    bool fileExistsAtPath(const std::string& path) const;
    // With intermediates, every missing folder of the path is made.
    bool createDirectoryAtPath(const std::string& path, bool intermediates, NSError* error) const;
    bool removeItemAtPath(const std::string& path, NSError* error) const;

    // The stand-in's settings: the folder holding the containers (empty: the sandbox's "iCloud") and
    // whether iCloud is available (it is unless a test says otherwise).
    static void setUbiquityRoot(const std::string& root);
    // The folder holding the containers; empty while iCloud is not available.
    static std::string ubiquityRoot();
    static void setUbiquityAvailable(bool available);
    static void resetUbiquity();
};

} // namespace platform::app
