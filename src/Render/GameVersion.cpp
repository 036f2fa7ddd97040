#include "Render/GameVersion.h"

#include <cstdio>

void GetGameVersionString(char* buffer, std::size_t size) {
    if (buffer != nullptr && size > 0) {
        std::snprintf(buffer, size, "%s%s", kGameVersion, kGameBuildSuffix);
    }
}
