/*
 * Looks up one key in the bundle's setting lines; the first match with a non-empty value wins, and
 * an unreadable file gives the fallback.
 */
#include "social/KelvoSettings.h"

#include "BKXPlayer/src/Online/ServerConfigFiles.h"

#include <vector>

std::string KelvoBundleSetting(const char* key, const char* fallback) {
    std::vector<ConfigLine> lines;
    if (ReadBundleSettingLines(lines)) {
        for (const ConfigLine& line : lines) {
            if (line.key == key && !line.value.empty()) {
                return line.value;
            }
        }
    }
    return fallback;
}
