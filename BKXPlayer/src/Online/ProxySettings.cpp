/*
 * Holds the single settings object, created on first use, and restores its defaults.
 */
#include "BKXPlayer/src/Online/ProxySettings.h"

#include <openssl/crypto.h>

ProxySettings& ProxySettings::Instance() {
    static ProxySettings settings;
    return settings;
}

void ProxySettings::Reset() {
    ProxySettings& settings = Instance();
    if (!settings.password.empty()) {
        // Wiped before the assignment below, which need not overwrite the old bytes.
        OPENSSL_cleanse(settings.password.data(), settings.password.size());
    }
    settings = ProxySettings();
}
