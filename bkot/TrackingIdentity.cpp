/*
 * Builds the two identity fields of the tracking requests. The address text and its digest are
 * padded to whole 8-byte DES blocks, enciphered in place and then percent-encoded, so that the raw
 * bytes can stand in a text body. No state is kept between calls: the caller hands each step's
 * result to the next.
 */
#include "bkot/TrackingIdentity.h"

#include "BKXPlayer/src/Online/LegacyCrypto.h"
#include "BKXPlayer/src/Online/Md5Hex.h"
#include "platform/device/DeviceNetworkAddress.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace bkot {

namespace {

constexpr std::size_t kDeviceIdBytes = 32;
constexpr std::size_t kMacBytes = 24;
constexpr std::size_t kMacTextBytes = 17;
constexpr const char* kNoAddress = "00:00:00:00:00:00";

// strchr also finds the string's terminating zero, so without the test for 0 a zero byte would
// pass unencoded.
bool PassesUnencoded(uint8_t byte) {
    return std::isalnum(byte) != 0 || (byte != 0 && std::strchr("!'()*~", byte) != nullptr);
}

} // namespace

std::string GetMacAddress() {
    return platform::device::GetDeviceNetworkAddressText();
}

std::string Md5Hex(std::string_view text) {
    std::string hex = Md5HexUpper(text);
    for (char& c : hex) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return hex;
}

std::string GetDeviceId(std::string_view macAddress) {
    return macAddress.empty() ? std::string(kNoAddress) : Md5Hex(macAddress);
}

STrackingIdentity EncipherTrackingIdentity(std::string_view deviceId, std::string_view macAddress,
                                           const std::array<uint8_t, 8>& key) {
    STrackingIdentity identity;
    // A shorter id keeps blanks at its end and a longer one is cut at 32 bytes; the array's 33rd
    // byte is not touched and stays zero.
    std::fill_n(identity.deviceId.begin(), kDeviceIdBytes, static_cast<uint8_t>(' '));
    std::copy_n(deviceId.begin(), std::min(deviceId.size(), kDeviceIdBytes), identity.deviceId.begin());
    DesEcbEncrypt8(key.data(), identity.deviceId.data(), static_cast<int>(kDeviceIdBytes / 8));

    std::fill_n(identity.mac.begin(), kMacBytes, static_cast<uint8_t>(' '));
    std::memcpy(identity.mac.data(), kNoAddress, kMacTextBytes);
    std::copy_n(macAddress.begin(), std::min(macAddress.size(), kMacTextBytes), identity.mac.begin());
    DesEcbEncrypt8(key.data(), identity.mac.data(), static_cast<int>(kMacBytes / 8));
    return identity;
}

void ByteToHex(uint8_t byte, char out[2]) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // 0x2d gives '2' and 'd'. No terminating zero is written, so the caller must append exactly
    // two characters.
    out[0] = kDigits[byte >> 4];
    out[1] = kDigits[byte & 0x0f];
}

std::string UrlEncode(const uint8_t* bytes, std::size_t length) {
    std::string text;
    text.reserve(length * 3);
    for (std::size_t i = 0; i < length; ++i) {
        if (PassesUnencoded(bytes[i])) {
            text.push_back(static_cast<char>(bytes[i]));
            continue;
        }
        char hex[2];
        ByteToHex(bytes[i], hex);
        text.push_back('%');
        text.append(hex, 2);
    }
    return text;
}

} // namespace bkot
