// The social feature's address classifier from arbitrary text: the address is split, its markers read
// and its signal found for a link click and for any other load. A signal is only ever found on the
// service's own host, and no loggable address keeps a query.
#include "FuzzProperty.h"
#include "social/KelvoAddressSignals.h"

#include <cstddef>
#include <cstdint>
#include <string>

int FuzzKelvoAddress(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    const std::string address(reinterpret_cast<const char*>(data), size);
    const std::string domain = KelvoServiceDomain("https://social.example.com");
    const KelvoAddressMarkers markers = KelvoReadMarkers(address);
    RequireProperty(!markers.pagesToRemove || *markers.pagesToRemove >= 0, "pages to remove are never negative");
    for (const bool linkClicked : {false, true}) {
        if (KelvoClassifySignal(address, domain, linkClicked) != KelvoSignal::None) {
            const auto parts = KelvoSplitAddress(address);
            RequireProperty(parts.has_value(), "a signal has a host");
            const std::string& host = parts->host;
            RequireProperty(host == domain ||
                                (host.size() > domain.size() &&
                                 host.compare(host.size() - domain.size() - 1, std::string::npos, "." + domain) == 0),
                            "a signal comes from the service's domain");
        }
    }
    RequireProperty(KelvoLoggableAddress(address).find('?') == std::string::npos, "a loggable address has no query");
    return 0;
}
