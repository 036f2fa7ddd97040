#pragma once

#include <netinet/in.h>

namespace platform::net {

// Resolves a host name to its first IPv4 address with the system's blocking resolver (getaddrinfo,
// AF_INET). A dotted address is parsed without asking the resolver. Blocks: call it off the frame.
bool ResolveIPv4(const char* name, in_addr& address);

} // namespace platform::net
