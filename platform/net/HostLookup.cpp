/*
 * Turns a host name into an IPv4 address: null or empty names are refused, dotted ones are parsed
 * directly, and the rest go to the system resolver, whose first usable entry wins.
 */
#include "platform/net/HostLookup.h"

#include "platform/net/SocketCore.h"

#include <netdb.h>
#include <sys/socket.h>

namespace platform::net {

bool ResolveIPv4(const char* name, in_addr& address) {
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    if (ParseDottedAddress(name, address)) {
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &results) != 0 || results == nullptr) {
        return false;
    }
    bool found = false;
    for (const addrinfo* entry = results; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
            // Copied by value, because the result list is freed before returning.
            address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
            found = true;
            break;
        }
    }
    ::freeaddrinfo(results);
    return found;
}

} // namespace platform::net
