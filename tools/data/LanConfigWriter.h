#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The text of a bundle's "lan.cfg": the host's UDP port and the discovery destinations ("HOST:PORT"), and whether
// a host of the bundle serves an online session (as a dedicated game server does) rather than a local one.
std::string LanConfigText(uint16_t port, const std::vector<std::string>& discovery, bool hostsOnline = false);

} // namespace tools
