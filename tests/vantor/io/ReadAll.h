#pragma once

#include "vantor/io/IReadFile.h"

#include <cstdint>
#include <string>

namespace tests {

// What one read of up to count bytes gives.
inline std::string ReadAll(vantor::io::IReadFile& file, int32_t count) {
    std::string out(static_cast<std::size_t>(count), '\0');
    const int32_t got = file.read(out.data(), count);
    out.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return out;
}

} // namespace tests
