#pragma once

#include <cstdint>
#include <string>

// What the game configures the store with (InAppStore_iOS::Initialize). The constructor fills what the store
// can find out by itself; the game overwrites the identifiers only it knows. Copyable.
struct CreationSettings {
    // The test server and secure transport choices; the game asks for (false, true).
    CreationSettings(bool test, bool secure);

    // The application's bundle identifier: the catalogue's filter.
    std::string bundleId;
    // The four-letter product code of the phone or the tablet build.
    std::string appCode;
    // The configuration service's client id: the last path segment of its address.
    std::string configClientId;
    // Connect time-out of the store's connections and of the product request, in seconds.
    int32_t connectTimeout = 120;
    bool testServer = false;
    // Encrypted transport to the e-commerce server.
    bool secureTransport = false;
    // The e-commerce address comes from the configuration service.
    bool useConfigService = true;
};
