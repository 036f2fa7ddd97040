#pragma once

#include <string>

// The social feature's settings in the bundle's "oconf.bar":
// - "KelvoWebAddress": scheme and host (optionally ":port") of the social web application;
// - "KelvoQueryKey": the DES key text of the start query (the service knows the same key).
// Values are never logged.
constexpr const char* kKelvoWebAddressSetting = "KelvoWebAddress";
constexpr const char* kKelvoDefaultWebAddress = "https://social.brenmark.net";

// The setting's value, read from the bundle now; the fallback when the bundle names none.
std::string KelvoBundleSetting(const char* key, const char* fallback);
