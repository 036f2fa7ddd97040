#include "bkwebtools/source/Codecs.h"

#include <curl/curl.h>

#include <climits>

namespace bkwt {

bool EscapeUrl(const std::string& text, std::string& target) {
    if (text.empty()) {
        return true;
    }
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    // libcurl's escaping keeps exactly the unreserved characters of RFC 3986 and writes upper-case digits.
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (escaped == nullptr) {
        return false;
    }
    target += escaped;
    curl_free(escaped);
    return true;
}

} // namespace bkwt
