#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/aabbox3d.h"

#include <cstdint>
#include <cstring>

namespace vantor::core {

// The box of count strided elements of componentCount values of type T (up to three are read; the corners'
// missing components are 0). No elements give the box (0, 0, 0) .. (0, 0, 0). Comparisons are made in T.
template <class T>
void computeBoundingBox(const void* data, uint32_t componentCount, uint32_t stride, uint32_t count, aabbox3d<T>& box) {
    box = aabbox3d<T>(vector3d<T>(T(0)), vector3d<T>(T(0)));
    if (count == 0) {
        return;
    }
    const uint32_t components = componentCount < 3 ? componentCount : 3;
    T* minimum = &box.MinEdge.X;
    T* maximum = &box.MaxEdge.X;
    const auto* element = static_cast<const uint8_t*>(data);
    for (uint32_t c = 0; c < components; ++c) {
        std::memcpy(&minimum[c], element + c * sizeof(T), sizeof(T));
        maximum[c] = minimum[c];
    }
    for (uint32_t i = 1; i < count; ++i) {
        element += stride;
        for (uint32_t c = 0; c < components; ++c) {
            T value;
            std::memcpy(&value, element + c * sizeof(T), sizeof(T));
            if (value < minimum[c]) {
                minimum[c] = value;
            }
            if (maximum[c] < value) {
                maximum[c] = value;
            }
        }
    }
}

// The box of count strided float positions, each transformed as a point by the matrix (missing components
// read as 0). Only the first componentCount axes grow after the first point; callers pass three components.
// No elements give the box (0, 0, 0) .. (0, 0, 0).
template <class T>
void computeBoundingBoxWithTransformation(const void* data, uint32_t componentCount, uint32_t stride, uint32_t count,
                                          aabbox3d<T>& box, const CMatrix4<T>& matrix) {
    box = aabbox3d<T>(vector3d<T>(T(0)), vector3d<T>(T(0)));
    const uint32_t components = componentCount < 3 ? componentCount : 3;
    const auto* element = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < count; ++i, element += stride) {
        T point[3] = {};
        std::memcpy(point, element, components * sizeof(T));
        const vector3d<T> p = matrix.transformVect(vector3d<T>(point[0], point[1], point[2]));
        if (i == 0) {
            box.MinEdge = p;
            box.MaxEdge = p;
            continue;
        }
        const T values[3] = {p.X, p.Y, p.Z};
        T* minimum = &box.MinEdge.X;
        T* maximum = &box.MaxEdge.X;
        for (uint32_t c = 0; c < components; ++c) {
            if (values[c] < minimum[c]) {
                minimum[c] = values[c];
            }
            if (values[c] > maximum[c]) {
                maximum[c] = values[c];
            }
        }
    }
}

// Value types 0 to 6 (signed and unsigned bytes, shorts and ints, then floats) as the vertex streams number
// them: runs computeBoundingBox in that type and widens both corners to float. Other types leave box as it is.
void computeBoundingBoxByType(const void* data, uint32_t valueType, uint32_t componentCount, uint32_t stride,
                              uint32_t count, aabbox3d<float>& box);
// computeBoundingBoxWithTransformation for float data (value type 6); other types leave box as it is.
void computeBoundingBoxWithTransformationByType(const void* data, uint32_t valueType, uint32_t componentCount,
                                                uint32_t stride, uint32_t count, aabbox3d<float>& box,
                                                const matrix4& matrix);

} // namespace vantor::core
