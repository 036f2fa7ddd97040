/*
 * Reads and writes the library's two settings files, both made of "key: value" lines. Reading goes
 * from ReadSmallFile through ParseKeyValueLines to a list of ConfigLine; the bundle's lines are
 * then put into the store, while the saved file's lines are handed to the caller. Saving goes the
 * other way: FormatSavedServerConfig builds the text from the store and SaveServerConfig writes
 * it. ReadBundleSettings has to run before InstallBundleTrustAnchors, which takes its path from
 * the store.
 */
#include "BKXPlayer/src/Online/ServerConfigFiles.h"

#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/XPApi.h"
#include "platform/app/RunLoopClock.h"
#include "platform/app/WriteFileAtomically.h"
#include "platform/net/TrustAnchors.h"

#include <cstdio>
#include <ctime>
#include <fstream>

namespace {

constexpr size_t kMaxSettingsFileBytes = 64 * 1024;
constexpr size_t kMaxSavedKey = 31;
constexpr size_t kMaxSavedValue = 255;
// Bounds the whole written line without its line end: a 31-character key and ": " leave room for a
// value of 222 characters.
constexpr size_t kMaxSavedLine = 255;

std::string_view TrimLeading(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    return text;
}

// Calls take(line) for each line up to the first empty one ("\n" ends a line; one "\r" before it drops).
template <class Take> void ForEachLine(std::string_view text, Take take) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\n') {
            ++end;
        }
        // For "a\r\nb" the first line ends at index 2 and has length 1, and the next starts at 3.
        // A lone "\r\n" gives length 0 and so ends the reading.
        const size_t length = (end > start && text[end - 1] == '\r') ? end - 1 - start : end - start;
        if (length == 0) {
            return;
        }
        take(text.substr(start, length));
        // When the last line has no "\n", end is the text's size, so start passes it and the loop
        // finishes.
        start = end + 1;
    }
}

// "key: value" lines, key and value without their leading blanks; a line without a colon, or whose key
// or value is longer than its bound, is skipped.
std::vector<ConfigLine> ParseKeyValueLines(std::string_view text, size_t maxKey, size_t maxValue) {
    std::vector<ConfigLine> lines;
    ForEachLine(text, [&](std::string_view line) {
        // The first colon splits the line, so a value may hold more of them: "host: a:80" gives
        // "host" and "a:80". Blanks at the end of key or value stay.
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            return;
        }
        const std::string_view key = TrimLeading(line.substr(0, colon));
        const std::string_view value = TrimLeading(line.substr(colon + 1));
        if (key.size() <= maxKey && value.size() <= maxValue) {
            lines.push_back({std::string(key), std::string(value)});
        }
    });
    return lines;
}

bool ReadSmallFile(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    // Room for one byte above the limit: a file of 65536 bytes is accepted, while a larger one
    // fills the extra byte and is refused without asking for its size.
    text.assign(kMaxSettingsFileBytes + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    const size_t got = static_cast<size_t>(file.gcount());
    if (got > kMaxSettingsFileBytes) {
        XP_API_LOG("%s is too large\n", path.c_str());
        return false;
    }
    text.resize(got);
    return true;
}

} // namespace

std::vector<ConfigLine> ParseBundleSettings(std::string_view text) {
    // npos is larger than any real length, so neither keys nor values are bounded here.
    return ParseKeyValueLines(text, std::string_view::npos, std::string_view::npos);
}

bool ReadBundleSettingLines(std::vector<ConfigLine>& lines) {
    std::string text;
    if (!ReadSmallFile(XP_API_RESOURCE_PATH(kBundleSettingsFile), text)) {
        return false;
    }
    lines = ParseBundleSettings(text);
    return true;
}

bool ReadBundleSettings(ServerConfigStore& store) {
    // Cleared before the file is read, so a failed read leaves no bundle settings rather than the
    // earlier ones.
    store.ClearBundleSettings();
    std::vector<ConfigLine> lines;
    if (!ReadBundleSettingLines(lines)) {
        XP_API_LOG("load config - %s not found \n", kBundleSettingsFile);
        return false;
    }
    for (const ConfigLine& line : lines) {
        // Of a repeated key the last line wins, as each call overwrites the value.
        store.SetBundleSetting(line.key, line.value);
    }
    return true;
}

void InstallBundleTrustAnchors(const ServerConfigStore& store) {
    const std::string& setting = store.GetBundleSetting(kTrustAnchorSetting);
    // The path is never empty, which the front() below relies on: an empty or absent setting
    // becomes the default file.
    const std::string path = setting.empty() ? kDefaultTrustAnchorFile : setting;
    platform::net::SetTrustAnchorFile(path.front() == '/' ? path : XP_API_RESOURCE_PATH(path.c_str()));
}

std::vector<ConfigLine> ParseSavedServerConfig(std::string_view text) {
    return ParseKeyValueLines(text, kMaxSavedKey, kMaxSavedValue);
}

std::string FormatSavedServerConfig(const ServerConfigStore& store, int yearsSince1900, int dayOfYear) {
    // These three lines have the same form as the values, so ParseSavedServerConfig returns them
    // as ordinary keys: GameVer, PRX and Date.
    std::string text = "GameVer: " + store.gameVersion() + "\r\n";
    text += "PRX: " + std::to_string(store.gameId()) + "\r\n";
    text += "Date: " + std::to_string(yearsSince1900) + "-" + std::to_string(dayOfYear) + "\r\n";
    for (auto entry = store.values().rbegin(); entry != store.values().rend(); ++entry) {
        const std::string line = entry->first + ": " + entry->second;
        // A line the reader could not take back whole is left out, as is one that would end the file early.
        if (line.size() > kMaxSavedLine || entry->first.size() > kMaxSavedKey ||
            entry->first.find_first_of("\r\n:") != std::string::npos ||
            entry->second.find_first_of("\r\n") != std::string::npos) {
            continue;
        }
        text += line + "\r\n";
    }
    return text;
}

bool SaveServerConfig(const ServerConfigStore& store) {
    const std::time_t now = static_cast<std::time_t>(platform::app::RunLoopClock::calendarNow());
    std::tm date{};
    // Fills the caller's struct instead of the shared one localtime uses. tm_yday counts from 0,
    // so the first day of the year 1900 + 125 is saved as "125-0".
    localtime_r(&now, &date);
    const std::string path = XP_API_DOCUMENT_PATH(kSavedServerConfigFile);
    // The temporary file sits beside the target, under the same name with ".tmp" added.
    if (!platform::app::WriteFileAtomically(path, FormatSavedServerConfig(store, date.tm_year, date.tm_yday),
                                            path + ".tmp")) {
        XP_API_LOG("SaveProfile(), Error creating file %s \n", kSavedServerConfigFile);
        return false;
    }
    return true;
}

bool ReadSavedServerConfig(std::vector<ConfigLine>& lines) {
    std::string text;
    if (!ReadSmallFile(XP_API_DOCUMENT_PATH(kSavedServerConfigFile), text)) {
        return false;
    }
    // Assigned only after a successful read; on failure the caller's list is unchanged. The store
    // is not touched, so applying the lines is up to the caller.
    lines = ParseSavedServerConfig(text);
    return true;
}
