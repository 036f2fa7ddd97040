#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the social web application asks of the native side through the addresses it navigates to.
//
// Markers steer the next page change and may sit anywhere in an address. Signals are addresses that
// are never loaded: they act only when the address's own host is the service's domain (or a subdomain
// of it) and its path is the signal's path, so a foreign page, or a query that merely mentions a
// signal, cannot start an upload or a logout.
struct KelvoAddressMarkers {
    // "transition=no_transition" 0, "transition=transition_left" 2 (the whole rest, any case).
    std::optional<int32_t> transition;
    // "iDelete=N": the pages to drop below the next finished page.
    std::optional<int32_t> pagesToRemove;
    // "bNoBackground": the old page stays during the load, without a slide.
    bool noBackground = false;
};

KelvoAddressMarkers KelvoReadMarkers(const std::string& address);

enum class KelvoSignal {
    None,
    ChoosePhoto,
    UseCamera,
    Logout,
    Upload,
    Download,
    FacebookLogin,
    FacebookLogout,
    FacebookInvite,
    // Link clicks only.
    InviteEmail,
    EmailSearch,
    FacebookSearch,
};

// The parts of an absolute "scheme://host[:port]/path?query#fragment" address; the host in lower case.
struct KelvoAddressParts {
    std::string scheme;
    std::string host;
    std::string path;
};
std::optional<KelvoAddressParts> KelvoSplitAddress(const std::string& address);

// The service domain of the web application's address: its host without the first label ("a.b.c"
// gives "b.c"); a host of one or two labels, or a dotted address, stays whole. Empty when the address
// has no host.
std::string KelvoServiceDomain(const std::string& webAddress);

// Whether the host (lower case) is the service's domain or a subdomain of it.
bool KelvoHostInServiceDomain(const std::string& host, const std::string& serviceDomain);

// The signal the address carries, tested in the service's order; the link-click signals only for a
// link click. None when the host is not the service's.
KelvoSignal KelvoClassifySignal(const std::string& address, const std::string& serviceDomain, bool linkClicked);

// The address without its query and fragment: what a log line may show.
std::string KelvoLoggableAddress(const std::string& address);
