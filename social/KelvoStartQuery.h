#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The start query of the social web application: who and what calls (game build, language, country,
// device, system, device address, game id, push token, login), enciphered with single DES (ECB,
// PKCS#7 padding), in Base64, put into the first page's address in place of "DATA_DATA".
//
// Each value is written once, percent-encoded as UTF-8, in the fixed key order the service reads, so a
// value can never add or rewrite a key. The key text comes from the bundle setting "KelvoQueryKey"; the
// service knows the same key, so the default stays the one devices in the field use. Neither the query
// nor an address that carries it is ever logged: it holds the password.
struct KelvoStartValues {
    std::string languageCode;
    std::string country;
    std::string device;
    std::string firmware;
    std::string udid;
    int32_t gameId = 0;
    std::string deviceToken;
    std::string userName;
    std::string password;
    bool autologin = false;
};

constexpr const char* kKelvoQueryKeySetting = "KelvoQueryKey";
constexpr const char* kKelvoDataPlaceholder = "DATA_DATA";

// "from=TEST&ver=1.0.0&lg=..&country=..&d=..&f=..&udid=..&PRX=..&device_token=..&username=..&pass=..
// &remember_me=0|1"; empty when a value cannot be encoded.
std::string KelvoQueryText(const KelvoStartValues& values);
// The DES key text: the bundle's setting, or the default when the bundle names none.
std::string KelvoQueryKey();
// Single DES, ECB, PKCS#7 padding, under the first 8 bytes of the key text (zero-filled when shorter):
// the input rounded up to the next multiple of 8, a whole block of padding when it is one already. None
// when the cipher is unavailable.
std::optional<std::vector<uint8_t>> KelvoEncryptDes(const std::string& keyText, const std::vector<uint8_t>& data);
// Standard Base64 with padding and no line breaks; empty for no bytes.
std::string KelvoEncodeBase64(const std::vector<uint8_t>& data);
// The device address the service knows the device by, "02:1A:2B:3C:4D:5E": the sandbox's own one.
std::string KelvoDeviceAddress();
// The address with every "DATA_DATA" replaced by the enciphered query (its Base64 percent-encoded);
// unchanged when it has none, or when the query cannot be made.
std::string KelvoFillStartQuery(const std::string& address, const KelvoStartValues& values, const std::string& keyText);
