/*
 * Reads commands out of web addresses by plain text inspection, without keeping any state.
 * KelvoReadMarkers searches the whole address, while KelvoClassifySignal first splits it and
 * compares host and path separately. The service domain it compares with is passed in and can be
 * derived with KelvoServiceDomain; if that came out empty, no host matches and no signal is found.
 */
#include "social/KelvoAddressSignals.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace {

// The lambda takes an unsigned char because tolower is undefined for negative values, which a
// plain char can hold.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The path is the signal's path, or continues below it.
bool PathIs(const std::string& path, const std::string& signal) {
    // The character after the match must be a slash or the end: /kelvo/logout/now matches
    // /kelvo/logout, but /kelvo/logout2 does not.
    return path.compare(0, signal.size(), signal) == 0 && (path.size() == signal.size() || path[signal.size()] == '/');
}

bool HostInDomain(const std::string& host, const std::string& domain) {
    if (domain.empty() || host.size() < domain.size()) {
        return false;
    }
    // The dot before the suffix is required, so a.b.c lies in b.c while xb.c does not.
    return host == domain ||
           (host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
            host[host.size() - domain.size() - 1] == '.');
}

} // namespace

bool KelvoHostInServiceDomain(const std::string& host, const std::string& serviceDomain) {
    return HostInDomain(host, serviceDomain);
}

KelvoAddressMarkers KelvoReadMarkers(const std::string& address) {
    KelvoAddressMarkers markers;
    // The first occurrence counts, and the rest of the address must be exactly one known value.
    // With anything after it, such as another parameter, the transition stays unset.
    if (const std::size_t at = address.find("transition="); at != std::string::npos) {
        const std::string rest = Lower(address.substr(at + 11));
        if (rest == "no_transition") {
            markers.transition = 0;
        } else if (rest == "transition_left") {
            markers.transition = 2;
        }
    }
    // Reading stops at the first character that is not a digit, so iDelete=2/x gives 2. A marker
    // without digits gives 0, which differs from the unset value of an address without the marker.
    if (const std::size_t at = address.find("iDelete="); at != std::string::npos) {
        std::size_t end = at + 8;
        long value = 0;
        while (end < address.size() && std::isdigit(static_cast<unsigned char>(address[end])) != 0 &&
               value <= INT32_MAX) {
            value = value * 10 + (address[end++] - '0');
        }
        markers.pagesToRemove = static_cast<int32_t>(std::min<long>(value, INT32_MAX));
    }
    // This comes after the transition marker on purpose: it replaces a 2 read from transition_left
    // with 0.
    if (address.find("bNoBackground") != std::string::npos) {
        markers.noBackground = true;
        markers.transition = 0;
    }
    return markers;
}

std::optional<KelvoAddressParts> KelvoSplitAddress(const std::string& address) {
    const std::size_t schemeEnd = address.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0) {
        return std::nullopt;
    }
    KelvoAddressParts parts;
    parts.scheme = Lower(address.substr(0, schemeEnd));
    const std::size_t authorityStart = schemeEnd + 3;
    const std::size_t authorityEnd = address.find_first_of("/?#", authorityStart);
    // When nothing follows the host, authorityEnd is npos and the length is huge; substr cuts it
    // at the end of the text.
    std::string authority = address.substr(authorityStart, authorityEnd - authorityStart);
    // Credentials before '@' are not the host.
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
        authority.erase(0, at + 1);
    }
    parts.host = Lower(authority.substr(0, authority.find(':')));
    if (parts.host.empty()) {
        return std::nullopt;
    }
    // An address whose host is followed directly by a query or fragment keeps an empty path. The
    // path keeps its case, unlike scheme and host.
    if (authorityEnd != std::string::npos && address[authorityEnd] == '/') {
        const std::size_t pathEnd = address.find_first_of("?#", authorityEnd);
        parts.path = address.substr(authorityEnd, pathEnd - authorityEnd);
    }
    return parts;
}

std::string KelvoServiceDomain(const std::string& webAddress) {
    const std::optional<KelvoAddressParts> parts = KelvoSplitAddress(webAddress);
    if (!parts) {
        return {};
    }
    const std::string& host = parts->host;
    // A dotted address names one machine; a name loses its first label only when a name of two labels
    // or more is left, never a bare top-level domain.
    const bool numeric = host.find_first_not_of("0123456789.") == std::string::npos;
    const std::size_t dot = host.find('.');
    if (numeric || dot == std::string::npos || host.find('.', dot + 1) == std::string::npos) {
        return host;
    }
    return host.substr(dot + 1);
}

KelvoSignal KelvoClassifySignal(const std::string& address, const std::string& serviceDomain, bool linkClicked) {
    const std::optional<KelvoAddressParts> parts = KelvoSplitAddress(address);
    if (!parts || !HostInDomain(parts->host, serviceDomain)) {
        return KelvoSignal::None;
    }
    const std::string& path = parts->path;
    const std::string lower = Lower(path);
    // The two photo signals are compared with the path as sent, so their case must match; the
    // table below is compared with the lower-case copy.
    if (PathIs(path, "/kelvo/account/signal-choose-photo")) {
        return KelvoSignal::ChoosePhoto;
    }
    if (PathIs(path, "/kelvo/account/signal-user-camera")) {
        return KelvoSignal::UseCamera;
    }
    // Paths in this table must be written in lower case, or they can never match. linkOnly rows
    // count only when the user clicked a link.
    const struct {
        const char* path;
        KelvoSignal signal;
        bool linkOnly;
    } signals[] = {
        {"/kelvo/logout", KelvoSignal::Logout, false},
        {"/kelvo/account/signal-upload", KelvoSignal::Upload, false},
        {"/kelvo/account/signal-download", KelvoSignal::Download, false},
        {"/kelvo/account/facebook-login", KelvoSignal::FacebookLogin, false},
        {"/kelvo/account/facebook-logout", KelvoSignal::FacebookLogout, false},
        {"/kelvo/friends/signal-facebook-invite", KelvoSignal::FacebookInvite, false},
        {"/kelvo/friends/show-invite-email", KelvoSignal::InviteEmail, true},
        {"/kelvo/friends/signal-email-search", KelvoSignal::EmailSearch, true},
        {"/kelvo/friends/signal-facebook-search", KelvoSignal::FacebookSearch, true},
    };
    // A linkOnly row reached without a click is skipped, so the address ends as None and is not
    // taken for a signal.
    for (const auto& signal : signals) {
        if ((linkClicked || !signal.linkOnly) && PathIs(lower, signal.path)) {
            return signal.signal;
        }
    }
    return KelvoSignal::None;
}

std::string KelvoLoggableAddress(const std::string& address) {
    // With neither mark present, find_first_of gives npos and the whole address is returned.
    return address.substr(0, address.find_first_of("?#"));
}
