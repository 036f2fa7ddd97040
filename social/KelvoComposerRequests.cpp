/*
 * Builds HTTPS form POSTs without sending them. KelvoSecureAddress, with KelvoPathSegment for
 * variable parts, gives the address, KelvoAppendFormField grows the body, and KelvoComposerPost
 * packs both into a request. The functions share no state.
 */
#include "social/KelvoComposerRequests.h"

#include "bkwebtools/source/Codecs.h"

namespace {

constexpr double kComposerTimeoutSeconds = 10.0;

int PercentHexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::string KelvoSecureAddress(const std::string& webAddress, const std::string& path) {
    const std::size_t scheme = webAddress.find("://");
    std::string authority = scheme == std::string::npos ? webAddress : webAddress.substr(scheme + 3);
    if (const std::size_t slash = authority.find('/'); slash != std::string::npos) {
        authority.resize(slash);
    }
    return "https://" + authority + path;
}

// The field is built apart from the body, so a failed encoding leaves the body as it was.
bool KelvoAppendFormField(std::string& body, const char* key, const std::string& value) {
    std::string field = std::string("&") + key + "=";
    if (!bkwt::EscapeUrl(value, field)) {
        return false;
    }
    body += field;
    return true;
}

// An empty result can mean a failed encoding as well as an empty value.
std::string KelvoPathSegment(const std::string& value) {
    std::string segment;
    return bkwt::EscapeUrl(value, segment) ? segment : std::string();
}

std::string KelvoPercentDecode(const std::string& text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "%41" gives 4 * 16 + 1 = 65, an "A"; a "%4" at the end fails the length test and is
        // copied.
        if (text[i] == '%' && i + 2 < text.size() && PercentHexDigit(text[i + 1]) >= 0 && PercentHexDigit(text[i + 2]) >= 0) {
            decoded += static_cast<char>(PercentHexDigit(text[i + 1]) * 16 + PercentHexDigit(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

platform::net::NSURLRequest KelvoComposerPost(const std::string& address, std::string body) {
    platform::net::NSURLRequest request;
    request.url = address;
    request.httpMethod = "POST";
    request.httpBody = std::move(body);
    request.timeoutInterval = kComposerTimeoutSeconds;
    request.maxBodyBytes = kKelvoAnswerCap;
    request.cutLongBody = true;
    return request;
}
