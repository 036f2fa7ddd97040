// CMenuManager::Base64Decode: the standard alphabet and "=" padding, checked and decoded by the library's one
// codec.
#include "Menu/CMenuManager.h"

#include "BKXPlayer/src/Online/Base64.h"

#include <cstring>
#include <string_view>
#include <vector>

void CMenuManager::Base64Decode(const char* src, int length, uint8_t*& out, int& outLength) {
    // The old buffer goes before src is read, so out must hold null or a new[] pointer, and src
    // must not point into it.
    delete[] out;
    out = nullptr;
    outLength = -1;
    std::vector<uint8_t> decoded;
    if (src == nullptr || length < 0 ||
        !Base64DecodePadded(std::string_view(src, static_cast<size_t>(length)), decoded)) {
        return;
    }
    // At least one zeroed byte is allocated, so empty text still yields a non-null buffer; "TWFu"
    // gives 3 bytes.
    out = new uint8_t[decoded.empty() ? 1 : decoded.size()]{};
    if (!decoded.empty()) {
        std::memcpy(out, decoded.data(), decoded.size());
    }
    outLength = static_cast<int>(decoded.size());
}
