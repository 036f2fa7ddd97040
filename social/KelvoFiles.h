#pragma once

#include <string>

namespace kelvo {

// The whole file into contents; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string& contents);

} // namespace kelvo
