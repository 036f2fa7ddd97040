#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the game configures the store with (InAppStore_iOS::Initialize). The constructor fills what the store
// can find out by itself: the e-commerce address for the chosen server and transport, the bundle identifier,
// the device-family code and the device's identity; the game overwrites the identifiers only it knows.
// Copyable.
struct CreationSettings {
    // The e-commerce server's host and the configuration service's, and the configuration service's port.
    // Tests and the local demo point these at their own stand-ins before building a record.
    static std::string& EcommerceHost();
    static std::string& ConfigServiceHost();
    // Either server is named.
    static bool HasServer();
    static int32_t& ConfigServicePort();
    static constexpr int32_t kDefaultConfigServicePort = 20001;
    // Whether a record made from now on asks for the promotions (its fetchPromotions): off unless the
    // bundle's settings turn it on.
    static bool& PromotionsWanted();
    // The most promotions kept from one answer, so a long list never grows the store's without bound.
    static size_t& MaxPromotions();
    static constexpr size_t kDefaultMaxPromotions = 256;

    // The test server and secure transport choices; the game asks for (false, true).
    CreationSettings(bool test, bool secure);

    // "4402" for a model beginning with "iPad", else "3126".
    static std::string DeviceFamilyCode(const std::string& model);
    // The device's address text ("02:1A:2B:3C:4D:5E") into a buffer of at least 19 bytes. The sandbox's
    // device address stands in for the interface's: the machine's own interfaces are never read.
    static bool GetMacAddress(char* buffer, size_t size);

    // The application's bundle identifier: the catalogue's filter (set by the game).
    std::string bundleId;
    // The four-letter product code of the phone or the tablet build.
    std::string appCode;
    // Base address of the catalogue, promotion and transaction requests.
    std::string ecommerceUrl;
    std::string udid;
    std::string reserved1;
    std::string prx = "0";
    // The configuration service's client id: the last path segment of its address.
    std::string configClientId;
    std::string bkid = "0";
    std::string fid = "0";
    // Connect time-out of the store's connections and of the product request, in seconds.
    int32_t connectTimeout = 120;
    // The catalogue build ends by fetching the promotions; PromotionsWanted when the record is made.
    bool fetchPromotions = false;
    bool testServer = false;
    // With testServer: the catalogue answer comes as plain JSON.
    bool noBlob = false;
    int32_t delay = 0;
    // MD5 of macAddress, 32 upper-case hexadecimal characters; empty without an address.
    std::string did;
    std::string macAddress;
    std::string userId;
    std::string reserved2;
    // The e-commerce address comes from the configuration service.
    bool useConfigService = true;
    std::string reserved3;
    std::string reserved4;
    std::string reserved5;
    // Encrypted transport to the e-commerce server (the scheme of ecommerceUrl).
    bool secureTransport = false;
};
