#pragma once

#include <cstdint>

namespace vantor::video {

// Component types of vertex streams.
enum E_VERTEX_ATTRIBUTE_VALUE_TYPE : uint8_t {
    EVAVT_BYTE = 0,
    EVAVT_UNSIGNED_BYTE = 1,
    EVAVT_SHORT = 2,
    EVAVT_UNSIGNED_SHORT = 3,
    EVAVT_INT = 4,
    EVAVT_UNSIGNED_INT = 5,
    EVAVT_FLOAT = 6,
    EVAVT_COUNT = 7,
};

// Bytes of one component; 0 outside the table.
constexpr uint32_t getVertexAttributeValueTypeSize(uint32_t type) {
    constexpr uint8_t sizes[EVAVT_COUNT] = {1, 1, 2, 2, 4, 4, 4};
    return type < EVAVT_COUNT ? sizes[type] : 0;
}

// The component types' dump names in order, ended by a null entry.
inline const char* const* getVertexAttributeValueTypeNames() {
    static const char* const names[EVAVT_COUNT + 1] = {"Byte", "Unsigned Byte", "Short", "Unsigned Short",
                                                       "Int",  "Unsigned Int",  "Float", nullptr};
    return names;
}

} // namespace vantor::video
