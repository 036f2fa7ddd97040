#pragma once

#include <string>

namespace tools {

// The 8-bit text as UTF-16 (unitSize 2) or UTF-32 (unitSize 4) in the given byte order, beginning with
// its byte-order mark; each byte becomes one unit of the same value.
std::string EncodeWithByteOrderMark(const std::string& text, int unitSize, bool bigEndian);

} // namespace tools
