/*
 * Joins the version and build suffix; a null buffer makes the call a size query.
 */
#include "Render/GameVersion.h"

#include <cstring>

std::size_t GetGameVersionString(char* buffer, std::size_t size) {
    const std::size_t versionLength = std::strlen(kGameVersion);
    const std::size_t suffixLength = std::strlen(kGameBuildSuffix);
    const std::size_t required = versionLength + suffixLength + 1;
    if (buffer != nullptr && size >= required) {
        std::memcpy(buffer, kGameVersion, versionLength);
        // The extra byte is the suffix's own terminating zero, which ends the joined text.
        std::memcpy(buffer + versionLength, kGameBuildSuffix, suffixLength + 1);
    }
    return required;
}
