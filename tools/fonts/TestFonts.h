#pragma once

#include <string>

namespace tools {

// DejaVu Sans of Debian's fonts-dejavu-core (installed by scripts/bootstrap): the TrueType face the tests and
// the sample bundle serve under the game's font file names.
inline constexpr const char* kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The bytes of DejaVu Sans; empty when the package is not installed.
std::string ReadDejaVuSans();

} // namespace tools
