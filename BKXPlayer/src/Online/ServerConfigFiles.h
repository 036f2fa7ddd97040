#pragma once

#include <string>
#include <string_view>
#include <vector>

class ServerConfigStore;

// The settings files of the library: the bundle's read-only "oconf.bar" and the saved copy of the
// service settings, "serverConfig.sav", in Documents.
inline constexpr const char* kBundleSettingsFile = "oconf.bar";
inline constexpr const char* kSavedServerConfigFile = "serverConfig.sav";
// The bundle setting naming the PEM file of trust anchors (relative to the bundle, or absolute).
inline constexpr const char* kTrustAnchorSetting = "CAFilePath";
// The bundle's own trust anchors, used when the bundle names none.
inline constexpr const char* kDefaultTrustAnchorFile = "certificates/ca.pem";

struct ConfigLine {
    std::string key;
    std::string value;
};

// "key: value" lines up to the first empty one; a line without a colon is skipped.
std::vector<ConfigLine> ParseBundleSettings(std::string_view text);
// The bundle's "oconf.bar" lines in their order; false when it is missing or too large.
bool ReadBundleSettingLines(std::vector<ConfigLine>& lines);
// Reads the bundle's "oconf.bar" into the store's bundle settings, replacing what they held; false when
// it is missing or too large.
bool ReadBundleSettings(ServerConfigStore& store);
// Points the program's TLS clients at the bundle's trust anchors ("CAFilePath"), or at the bundle's own
// file (kDefaultTrustAnchorFile) when it names none: the system's store is never trusted.
void InstallBundleTrustAnchors(const ServerConfigStore& store);

// The saved file's lines, up to the first empty one: a key longer than 31 characters, a value longer
// than 255 or a line without a colon is skipped.
std::vector<ConfigLine> ParseSavedServerConfig(std::string_view text);
// The saved file's text: the game version, the game id and the date (years since 1900, day of the
// year), then every value in descending key order; a line longer than 255 characters is left out.
std::string FormatSavedServerConfig(const ServerConfigStore& store, int yearsSince1900, int dayOfYear);
// Writes the store to Documents/"serverConfig.sav" (replacing the old file whole); false when it fails.
bool SaveServerConfig(const ServerConfigStore& store);
// The saved file's lines; false when it is missing or too large.
bool ReadSavedServerConfig(std::vector<ConfigLine>& lines);
