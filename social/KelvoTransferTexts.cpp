/*
 * Checks and converts texts exchanged with the web service, each function working on its arguments
 * alone. Page names are refused or lower-cased byte by byte, and store values are checked for
 * shape before Base64 decoding.
 */
#include "social/KelvoTransferTexts.h"

#include "BKXPlayer/src/Online/Base64.h"

#include <algorithm>

namespace kelvo {

namespace {

constexpr std::size_t kNameLimit = 1023;

bool IsBase64Character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

std::optional<std::string> SaveFileName(std::string_view pageName) {
    if (pageName.empty() || pageName.size() > kNameLimit || pageName == "." || pageName == "..") {
        return std::nullopt;
    }
    std::string name;
    name.reserve(pageName.size());
    for (const char c : pageName) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) {
            return std::nullopt;
        }
        name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return name;
}

std::string EncodeStoreValue(const std::vector<uint8_t>& bytes) {
    return Base64Encode(bytes.data(), bytes.size());
}

bool DecodeStoreValue(std::string_view text, std::vector<uint8_t>& bytes) {
    if (text.size() % 4 != 0) {
        return false;
    }
    // Counts the trailing '='. For "QQ==" the last other character is at 1, so 4 - 2 gives 2; for
    // "====" npos + 1 wraps to 0, giving 4, which is refused. An empty text gives 0 and passes.
    const std::size_t padding = text.size() - std::min(text.size(), text.find_last_not_of('=') + 1);
    if (padding > 2 ||
        !std::all_of(text.begin(), text.end() - static_cast<std::ptrdiff_t>(padding), IsBase64Character)) {
        return false;
    }
    // The output is written only here, so a refused text leaves it as it was.
    bytes = Base64Decode(text);
    return true;
}

std::string EncodePhoto(const uint8_t* data, std::size_t length) {
    return "\"" + Base64Encode(data, data != nullptr ? length : 0);
}

} // namespace kelvo
