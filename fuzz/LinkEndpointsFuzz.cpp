// "links.cfg" from arbitrary bytes: the endpoints it names are single trimmed lines.
#include "FuzzProperty.h"
#include "Game/GameDelegate.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Line breaks are refused anywhere in the text, while spaces, tabs and carriage returns are looked
// for only at its two ends. An empty text passes, and that test comes first because front() and
// back() need at least one character.
bool IsTrimmedLine(const std::string& text) {
    constexpr const char* kBlanks = " \t\r\n";
    return text.find('\n') == std::string::npos &&
           (text.empty() || (std::string_view(kBlanks).find(text.front()) == std::string_view::npos &&
                             std::string_view(kBlanks).find(text.back()) == std::string_view::npos));
}

} // namespace

int FuzzLinkEndpoints(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    // The view carries its own length, so the bytes need no terminator and may hold zeros.
    const SLinkEndpoints endpoints = ParseLinkEndpoints(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::string* value : {&endpoints.redirect, &endpoints.priceList, &endpoints.product}) {
        RequireProperty(IsTrimmedLine(*value), "an endpoint is one trimmed line");
    }
    return 0;
}
