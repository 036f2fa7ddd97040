#pragma once

#include <cstdint>

namespace vantor::video {

// How a buffer's data is used: the three device usages, or client memory only.
enum E_BUFFER_USAGE : uint8_t {
    EBU_STATIC = 0,
    EBU_DYNAMIC = 1,
    EBU_STREAM = 2,
    EBU_CLIENT_MEMORY = 4,
};

} // namespace vantor::video
