#pragma once

#include "platform/app/NSError.h"

#include <string>

namespace platform::app {

// The file-system services the game asks the platform for.
class NSFileManager {
public:
    // The bytes free to the application on the file system that holds the path. False with the error
    // (domain "NSPOSIXErrorDomain" and the system's error number) when they cannot be read.
    static bool freeSpaceOfFileSystemAtPath(const std::string& path, double& bytes, NSError& error);
};

} // namespace platform::app
