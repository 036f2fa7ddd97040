#include "platform/app/NSFileManager.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

namespace platform::app {

bool NSFileManager::freeSpaceOfFileSystemAtPath(const std::string& path, double& bytes, NSError& error) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) {
        error = NSError{"NSPOSIXErrorDomain", errno, std::strerror(errno)};
        return false;
    }
    bytes = static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize);
    return true;
}

} // namespace platform::app
