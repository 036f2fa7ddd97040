// CMenuManager::Base64Decode: the standard alphabet and "=" padding, checked here and decoded by the
// library's one codec.
#include "Menu/CMenuManager.h"

#include "BKXPlayer/src/Online/Base64.h"

#include <cstring>

namespace {

// The number of "=" closing the text, or -1 when one stands anywhere but as final padding.
int PaddingOf(const char* src, int length) {
    int padding = 0;
    if (src[length - 1] == '=') {
        padding = src[length - 2] == '=' ? 2 : 1;
    }
    for (int i = 0; i < length - padding; ++i) {
        if (src[i] == '=') {
            return -1;
        }
    }
    return padding;
}

} // namespace

void CMenuManager::Base64Decode(const char* src, int length, uint8_t*& out, int& outLength) {
    delete[] out;
    out = nullptr;
    outLength = -1;
    if (src == nullptr || length < 0 || length % 4 != 0) {
        return;
    }
    if (length == 0) {
        out = new uint8_t[1]{0};
        outLength = 0;
        return;
    }
    const int padding = PaddingOf(src, length);
    if (padding < 0) {
        return;
    }
    const std::vector<uint8_t> decoded = ::Base64Decode(std::string_view(src, static_cast<size_t>(length)));
    out = new uint8_t[decoded.empty() ? 1 : decoded.size()]{};
    std::memcpy(out, decoded.data(), decoded.size());
    outLength = static_cast<int>(decoded.size());
}
