/*
 * Packs bytes into 6-bit symbols for the web service, using an alphabet that the bundle may
 * replace. The shorter String2Blob overloads fetch the current alphabet on each call and pass it
 * to the one that does the packing. A configured alphabet that fails IsValidBlobAlphabet is passed
 * over for the default.
 */
#include "BKXPlayer/src/Online/String2Blob.h"

#include "BKXPlayer/src/Online/ServerConfigStore.h"

#include <array>

bool IsValidBlobAlphabet(std::string_view alphabet) {
    if (alphabet.size() != 64) {
        return false;
    }
    std::array<bool, 256> seen{};
    for (const char c : alphabet) {
        const auto byte = static_cast<unsigned char>(c);
        const bool urlSafe = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             c == '-' || c == '_' || c == '.' || c == '~';
        if (!urlSafe || seen[byte]) {
            return false;
        }
        seen[byte] = true;
    }
    return true;
}

std::string_view CurrentBlobAlphabet() {
    const std::string& configured = ServerConfigStore::Instance().GetBundleSetting(kBlobAlphabetSetting);
    // The view points into the store's own string, so it must not be kept across a change of the
    // bundle settings.
    return IsValidBlobAlphabet(configured) ? std::string_view(configured) : kDefaultBlobAlphabet;
}

std::string String2Blob(const uint8_t* data, size_t length, std::string_view alphabet) {
    std::string packed;
    if (data == nullptr || length == 0 || alphabet.size() != 64) {
        return packed;
    }
    packed.reserve(length * 8 / 6 + 2);
    size_t index = 0;
    int bitsLeft = 8; // bits of data[index] not yet taken
    while (index < length) {
        // The single byte 0x41 gives 0x41 & 63 = 1, then its top two bits, 0x41 >> 6 = 1: "11" in
        // the default alphabet.
        unsigned value = static_cast<unsigned>(data[index]) >> (8 - bitsLeft);
        if (bitsLeft > 5) {
            bitsLeft -= 6;
            if (bitsLeft == 0) {
                ++index;
                bitsLeft = 8;
            }
        } else {
            ++index;
            if (index < length) {
                // The next byte's low bits go in above the bitsLeft bits already taken. It gives 6
                // - bitsLeft of them and so keeps bitsLeft + 2.
                value |= static_cast<unsigned>(data[index]) << bitsLeft;
                bitsLeft += 2;
            }
        }
        packed.push_back(alphabet[value & 63]);
    }
    // 8 means the input ended on a symbol boundary: three bytes give four symbols plus this one.
    if (bitsLeft == 8) {
        packed.push_back(alphabet[0]);
    }
    return packed;
}

std::string String2Blob(const uint8_t* data, size_t length) {
    return String2Blob(data, length, CurrentBlobAlphabet());
}

std::string String2Blob(std::string_view text) {
    return String2Blob(reinterpret_cast<const uint8_t*>(text.data()), text.size(), CurrentBlobAlphabet());
}
