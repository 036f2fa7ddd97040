#include "vantor/video/E_TEXTURE_TYPE.h"

namespace vantor::video {

const char* getTextureTypeName(uint32_t type) {
    static const char* const names[ETT_COUNT] = {"1D",        "2D",        "3D",          "Cube Map",
                                                 "Rectangle", "Shadow 2D", "Shadow Cube", "Projection"};
    return type < ETT_COUNT ? names[type] : "unknown";
}

} // namespace vantor::video
