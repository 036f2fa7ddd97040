/*
 * Puts a start query into a web address. KelvoFillStartQuery drives the chain: the values become
 * one query text, which is enciphered, turned into Base64, percent-encoded and written over the
 * placeholders. Its caller supplies the values and the key text. When a step fails, the address
 * comes back as it was given.
 */
#include "social/KelvoStartQuery.h"

#include "social/KelvoSettings.h"

#include "BKXPlayer/src/Online/LegacyCrypto.h"
#include "bkf/DebugOutput.h"
#include "bkwebtools/source/Codecs.h"
#include "platform/device/DeviceNetworkAddress.h"

#include <climits>
#include <cstring>

namespace {

constexpr std::size_t kDesBlockBytes = 8;

// Only the value is escaped, so a key must be plain URL text already. On false the query has
// already gained the key and '=', so the caller has to drop it.
bool AppendPair(std::string& query, const char* key, const std::string& value) {
    if (!query.empty()) {
        query += '&';
    }
    query += key;
    query += '=';
    return bkwt::EscapeUrl(value, query);
}

} // namespace

std::string KelvoQueryText(const KelvoStartValues& values) {
    const struct {
        const char* key;
        std::string value;
    } pairs[] = {
        {"from", "TEST"},
        {"ver", "1.0.0"},
        {"lg", values.languageCode},
        {"country", values.country},
        {"d", values.device},
        {"f", values.firmware},
        {"udid", values.udid},
        {"PRX", std::to_string(values.gameId)},
        {"device_token", values.deviceToken},
        {"username", values.userName},
        {"pass", values.password},
        {"remember_me", values.autologin ? "1" : "0"},
    };
    std::string query;
    for (const auto& pair : pairs) {
        // The empty result can stand for failure because a finished query at least holds
        // "from=TEST".
        if (!AppendPair(query, pair.key, pair.value)) {
            return {};
        }
    }
    return query;
}

std::string KelvoQueryKey() {
    return KelvoBundleSetting(kKelvoQueryKeySetting, "");
}

std::optional<std::vector<uint8_t>> KelvoEncryptDes(const std::string& keyText, const std::vector<uint8_t>& data) {
    uint8_t key[kDesBlockBytes] = {};
    std::memcpy(key, keyText.data(), std::min(keyText.size(), sizeof(key)));
    // The padding is 1 to 8 bytes, each holding the count: 13 bytes gain three 3s and become 16,
    // while 16 bytes gain eight 8s and become 24.
    const std::size_t padding = kDesBlockBytes - data.size() % kDesBlockBytes;
    // The block count is passed on as an int; this bound keeps the data and its padding within
    // INT_MAX.
    if (data.size() > static_cast<std::size_t>(INT_MAX) - kDesBlockBytes) {
        return std::nullopt;
    }
    std::vector<uint8_t> blocks(data);
    blocks.insert(blocks.end(), padding, static_cast<uint8_t>(padding));
    // The blocks are enciphered in place, so the same vector is the result.
    if (DesEcbEncrypt8(key, blocks.data(), static_cast<int>(blocks.size() / kDesBlockBytes)) != 1) {
        bkf::Printf("KelvoEncryptDes: the DES cipher is unavailable");
        return std::nullopt;
    }
    return blocks;
}

std::string KelvoEncodeBase64(const std::vector<uint8_t>& data) {
    std::string text;
    bkwt::EncodeBase64(data.data(), data.size(), text);
    return text;
}

std::string KelvoDeviceAddress() {
    return platform::device::GetDeviceNetworkAddressText();
}

std::string KelvoFillStartQuery(const std::string& address, const KelvoStartValues& values,
                                const std::string& keyText) {
    const std::size_t placeholder = std::strlen(kKelvoDataPlaceholder);
    // Tested first, so that an address without the placeholder needs no key and logs nothing.
    if (address.find(kKelvoDataPlaceholder) == std::string::npos) {
        return address;
    }
    if (keyText.empty()) {
        bkf::Printf("KelvoFillStartQuery: the bundle names no %s; the page opens without its start query",
                    kKelvoQueryKeySetting);
        return address;
    }
    const std::string query = KelvoQueryText(values);
    const std::optional<std::vector<uint8_t>> sealed =
        query.empty() ? std::nullopt : KelvoEncryptDes(keyText, std::vector<uint8_t>(query.begin(), query.end()));
    std::string data;
    // Base64 can contain '+', '/' and '=', which have meanings of their own in an address, so it
    // is escaped as a whole.
    if (!sealed || !bkwt::EscapeUrl(KelvoEncodeBase64(*sealed), data)) {
        return address;
    }
    std::string filled;
    std::size_t from = 0;
    for (std::size_t at = address.find(kKelvoDataPlaceholder); at != std::string::npos;
         at = address.find(kKelvoDataPlaceholder, from)) {
        // The search runs over the original address and not over the inserted data. For
        // "/p?d=DATA_DATA&x" this copies "/p?d=", adds the data and moves from to 14; the "&x" is
        // appended after the loop.
        filled.append(address, from, at - from);
        filled += data;
        from = at + placeholder;
    }
    filled.append(address, from, std::string::npos);
    return filled;
}
