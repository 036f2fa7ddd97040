/*
 * Copies the bundle's server settings over the store's static creation settings. Hosts and port
 * are replaced only by a usable value, while the promotions switch is set on every call.
 */
#include "Store/StoreServerSettings.h"

#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "in_app_purchase/source/ios/CreationSettings.h"

#include <cerrno>
#include <cstdlib>

void ApplyStoreServerSettings() {
    const ServerConfigStore& store = ServerConfigStore::Instance();
    if (const std::string& host = store.GetBundleSetting("EcommerceHost"); !host.empty()) {
        CreationSettings::EcommerceHost() = host;
    }
    if (const std::string& host = store.GetBundleSetting("StoreConfigHost"); !host.empty()) {
        CreationSettings::ConfigServiceHost() = host;
    }
    // The catalogue build fetches the promotions only when the bundle asks for them.
    CreationSettings::PromotionsWanted() = store.GetBundleSetting("StorePromotions") == "1";
    if (const std::string& port = store.GetBundleSetting("StoreConfigPort"); !port.empty()) {
        char* end = nullptr;
        // strtol reports overflow through errno but does not reset it, so an old error would
        // reject a good port. "20001" passes; "20001x", "0" and "70000" keep the present port.
        errno = 0;
        const long value = std::strtol(port.c_str(), &end, 10);
        if (errno == 0 && *end == '\0' && value > 0 && value <= 65535) {
            CreationSettings::ConfigServicePort() = static_cast<int32_t>(value);
        }
    }
}
