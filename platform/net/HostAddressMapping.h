#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform::net {

// The URL connections' host mapping: a host name listed here is reached at the given IPv4 address
// instead of the one the resolver gives, while the certificate is still checked against the name.
// Lets a test serve a named host from loopback. Any thread.
void SetHostAddressMapping(const std::string& host, const std::string& address);
void ClearHostAddressMappings();
// The mappings as (host, address) pairs, in the order they were set.
std::vector<std::pair<std::string, std::string>> HostAddressMappings();

} // namespace platform::net
