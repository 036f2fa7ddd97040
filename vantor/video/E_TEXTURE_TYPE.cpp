/*
 * Names texture kinds from one function-local table, which serves both the walk to its null entry
 * and the bounds-checked lookup of one kind.
 */
#include "vantor/video/E_TEXTURE_TYPE.h"

namespace vantor::video {

const char* const* getTextureTypeNames() {
    static const char* const names[ETT_COUNT + 1] = {"1D",        "2D",          "3D",         "Cube Map", "Rectangle",
                                                     "Shadow 2D", "Shadow Cube", "Projection", nullptr};
    return names;
}

const char* getTextureTypeName(uint32_t type) {
    return type < ETT_COUNT ? getTextureTypeNames()[type] : "unknown";
}

} // namespace vantor::video
