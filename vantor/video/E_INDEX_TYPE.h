#pragma once

#include <cstdint>

namespace vantor::video {

// The width of the indices of a primitive stream; EIT_NONE when it has none.
enum E_INDEX_TYPE : uint16_t {
    EIT_8BIT = 0,
    EIT_16BIT = 1,
    EIT_32BIT = 2,
    EIT_NONE = 255,
};

// Bytes of one index; 0 for a type outside the table.
constexpr uint32_t getIndexTypeSize(uint32_t type) {
    return type == EIT_8BIT ? 1 : type == EIT_16BIT ? 2 : type == EIT_32BIT ? 4 : 0;
}

} // namespace vantor::video
