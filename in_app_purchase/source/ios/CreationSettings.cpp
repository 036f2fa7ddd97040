#include "in_app_purchase/source/ios/CreationSettings.h"

#include "bkwebtools/source/Codecs.h"
#include "bkwebtools/source/Log.h"
#include "platform/device/DeviceNetworkAddress.h"
#include "platform/device/DeviceSettings.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kLivePath = "/partners/igcontents/";
constexpr const char* kTestPath = "/partners/igcontents_test/";
constexpr const char* kTabletCode = "4402";
constexpr const char* kPhoneCode = "3126";
constexpr size_t kMacTextBytes = 19;

// The model text as the system's control interface gives it; empty when unreadable.
std::string ReadModel() {
    size_t size = 0;
    if (platform::device::SystemControlByName("hw.machine", nullptr, &size) != 0 || size == 0) {
        return {};
    }
    std::vector<char> buffer(size, '\0');
    if (platform::device::SystemControlByName("hw.machine", buffer.data(), &size) != 0) {
        return {};
    }
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

} // namespace

// The servers are settings of the bundle; without them the store has none to ask.
std::string& CreationSettings::EcommerceHost() {
    static std::string host;
    return host;
}

std::string& CreationSettings::ConfigServiceHost() {
    static std::string host;
    return host;
}

bool CreationSettings::HasServer() {
    return !EcommerceHost().empty() || !ConfigServiceHost().empty();
}

int32_t& CreationSettings::ConfigServicePort() {
    static int32_t port = kDefaultConfigServicePort;
    return port;
}

bool& CreationSettings::PromotionsWanted() {
    static bool wanted = false;
    return wanted;
}

size_t& CreationSettings::MaxPromotions() {
    static size_t count = kDefaultMaxPromotions;
    return count;
}

std::string CreationSettings::DeviceFamilyCode(const std::string& model) {
    return model.compare(0, 4, "iPad") == 0 ? kTabletCode : kPhoneCode;
}

bool CreationSettings::GetMacAddress(char* buffer, size_t size) {
    if (buffer == nullptr || size < kMacTextBytes) {
        bkwt::Log(bkwt::LOG_MINOR, "buffer allocation failure");
        return false;
    }
    const std::string text = platform::device::GetDeviceNetworkAddressText();
    std::memset(buffer, 0, kMacTextBytes);
    std::memcpy(buffer, text.data(), std::min(text.size(), kMacTextBytes - 2));
    bkwt::Log(bkwt::LOG_INFO, "Mac Address: %s", buffer);
    return true;
}

CreationSettings::CreationSettings(bool test, bool secure)
    : fetchPromotions(PromotionsWanted()), testServer(test), secureTransport(secure) {
    if (!EcommerceHost().empty()) {
        ecommerceUrl = std::string(secure ? "https://" : "http://") + EcommerceHost() + (test ? kTestPath : kLivePath);
    }
    // The sandbox's bundle carries no identifier: bundleId stays empty until the game sets its own.
    udid = DeviceFamilyCode(ReadModel());
    // The identity goes only to a server: without one the device's address is neither read nor made.
    if (!HasServer()) {
        return;
    }
    char address[kMacTextBytes];
    if (GetMacAddress(address, sizeof(address))) {
        macAddress = address;
    }
    if (!macAddress.empty()) {
        char digest[32];
        if (bkwt::ComputeMd5Hex(macAddress.data(), macAddress.size(), digest)) {
            did.assign(digest, sizeof(digest));
            bkwt::Log(bkwt::LOG_INFO, "Udid: %s", did.c_str());
        }
    }
}
