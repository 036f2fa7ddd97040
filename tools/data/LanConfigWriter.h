#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The text of a bundle's "lan.cfg": the host's UDP port and the discovery destinations ("HOST:PORT").
std::string LanConfigText(uint16_t port, const std::vector<std::string>& discovery);

} // namespace tools
