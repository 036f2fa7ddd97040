#pragma once

#include <string>

// The social feature's settings in the bundle's "oconf.bar":
// - "KelvoWebAddress": scheme and host (optionally ":port") of the social web application; a bundle
//   that names none has no social server: the pages' addresses are then only paths, and nothing loads;
// - "KelvoQueryKey": the DES key text of the start query (the service knows the same key);
// - "KelvoPopupMessages": "1" starts the popup notices with the feature; anything else (the default)
//   leaves them off.
// Values are never logged.
constexpr const char* kKelvoWebAddressSetting = "KelvoWebAddress";
constexpr const char* kKelvoDefaultWebAddress = "";
constexpr const char* kKelvoPopupMessagesSetting = "KelvoPopupMessages";

// The setting's value, read from the bundle now; the fallback when the bundle names none.
std::string KelvoBundleSetting(const char* key, const char* fallback);
