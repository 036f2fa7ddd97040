#pragma once

#include <cstdint>

namespace vantor::video {

// What a GPU buffer holds.
enum E_BUFFER_TYPE : uint8_t {
    EBT_VERTEX = 0,
    EBT_INDEX = 1,
};

} // namespace vantor::video
