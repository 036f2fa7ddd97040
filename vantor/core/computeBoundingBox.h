#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/aabbox3d.h"

#include <cstdint>
#include <cstring>

namespace vantor::core {

// The box of count strided vertices of up to three components of type T (missing components count 0),
// added to box.
template <class T>
void computeBoundingBox(const void* data, uint32_t count, uint32_t stride, uint32_t componentCount, aabbox3d<T>& box) {
    const auto* vertex = static_cast<const uint8_t*>(data);
    const uint32_t components = componentCount < 3 ? componentCount : 3;
    for (uint32_t i = 0; i < count; ++i, vertex += stride) {
        T point[3] = {};
        std::memcpy(point, vertex, components * sizeof(T));
        box.addInternalPoint(vector3d<T>(point[0], point[1], point[2]));
    }
}

// The same with every vertex transformed first.
template <class T>
void computeBoundingBoxWithTransformation(const void* data, uint32_t count, uint32_t stride, uint32_t componentCount,
                                          const CMatrix4<T>& transformation, aabbox3d<T>& box) {
    const auto* vertex = static_cast<const uint8_t*>(data);
    const uint32_t components = componentCount < 3 ? componentCount : 3;
    for (uint32_t i = 0; i < count; ++i, vertex += stride) {
        T point[3] = {};
        std::memcpy(point, vertex, components * sizeof(T));
        box.addInternalPoint(transformation.transformVect(vector3d<T>(point[0], point[1], point[2])));
    }
}

} // namespace vantor::core
