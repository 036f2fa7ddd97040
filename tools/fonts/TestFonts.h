#pragma once

#include <string>

namespace tools {

// DejaVu Sans of Debian's fonts-dejavu-core (installed by scripts/bootstrap): the TrueType face the tests and
// the sample bundle serve under the game's font file names.
inline constexpr const char* kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Its condensed face, of the same package: the sample bundle's faces are made from it.
inline constexpr const char* kDejaVuSansCondensedPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";

// Its monospaced face, of the same package: the built-in GUI font is drawn from it.
inline constexpr const char* kDejaVuSansMonoPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The bytes of DejaVu Sans; empty when the package is not installed.
std::string ReadDejaVuSans();
// The bytes of DejaVu Sans Mono; empty when the package is not installed.
std::string ReadDejaVuSansMono();
// The bytes of a font file; empty when it cannot be read.
std::string ReadFontFile(const char* path);

} // namespace tools
