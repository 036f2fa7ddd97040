#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bkot {

// The device as the tracking server knows it: the device's network address text and its digest, each
// enciphered with DES (ECB) under the tracking key and sent percent-encoded.

// The device's network address, "02:1A:2B:3C:4D:5E": the sandbox's own address, never one of the machine's
// interfaces.
std::string GetMacAddress();
// The MD5 digest of the address text as 32 lower-case hex digits; "00:00:00:00:00:00" for an empty text.
std::string GetDeviceId(std::string_view macAddress);
// The MD5 digest of the text as 32 lower-case hex digits.
std::string Md5Hex(std::string_view text);

// The two fields with their terminating zero: 32 and 24 enciphered bytes.
struct STrackingIdentity {
    std::array<uint8_t, 33> deviceId{};
    std::array<uint8_t, 25> mac{};
};

// The device id padded with blanks to 32 bytes, and the address over "00:00:00:00:00:00" padded with blanks
// to 24 bytes, each enciphered in place under the 8-byte key.
STrackingIdentity EncipherTrackingIdentity(std::string_view deviceId, std::string_view macAddress,
                                           const std::array<uint8_t, 8>& key);

// Two lower-case hex digits.
void ByteToHex(uint8_t byte, char out[2]);
// Exactly length bytes, zero bytes included: letters, digits and !'()*~ pass, every other byte becomes
// "%" and two lower-case hex digits ("-", "." and "_" too).
std::string UrlEncode(const uint8_t* bytes, std::size_t length);

} // namespace bkot
