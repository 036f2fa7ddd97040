/*
 * Computes the float bounding box of strided vertices whose component type is known only at run
 * time. A switch picks the matching instance of typedBox, which measures in the component type and
 * converts the result once at the end; float data goes straight into the caller's box. The variant
 * with a matrix takes float data alone.
 */
#include "vantor/video/computeBoundingBoxByType.h"

#include "vantor/core/computeBoundingBox.h"

#include <limits>

namespace vantor::video {

namespace {

template <class T>
void typedBox(const void* data, uint32_t count, uint32_t stride, uint32_t componentCount, core::aabbox3d<float>& box) {
    constexpr T lowest = std::numeric_limits<T>::lowest();
    constexpr T highest = std::numeric_limits<T>::max();
    // The box starts inside out, for int8_t with minimum 127 and maximum -128, so that the first
    // vertex replaces both edges.
    core::aabbox3d<T> typed{core::vector3d<T>(highest), core::vector3d<T>(lowest)};
    core::computeBoundingBox(data, count, stride, componentCount, typed);
    // Only the finished edges become floats. Integers beyond 2^24 may round here: 16777217 becomes
    // 16777216.
    box.MinEdge.set(static_cast<float>(typed.MinEdge.X), static_cast<float>(typed.MinEdge.Y),
                    static_cast<float>(typed.MinEdge.Z));
    box.MaxEdge.set(static_cast<float>(typed.MaxEdge.X), static_cast<float>(typed.MaxEdge.Y),
                    static_cast<float>(typed.MaxEdge.Z));
}

} // namespace

void computeBoundingBoxByType(const void* data, uint32_t componentType, uint32_t count, uint32_t stride,
                              uint32_t componentCount, core::aabbox3d<float>& box) {
    switch (componentType) {
    case EVAVT_BYTE:
        typedBox<int8_t>(data, count, stride, componentCount, box);
        break;
    case EVAVT_UNSIGNED_BYTE:
        typedBox<uint8_t>(data, count, stride, componentCount, box);
        break;
    case EVAVT_SHORT:
        typedBox<int16_t>(data, count, stride, componentCount, box);
        break;
    case EVAVT_UNSIGNED_SHORT:
        typedBox<uint16_t>(data, count, stride, componentCount, box);
        break;
    case EVAVT_INT:
        typedBox<int32_t>(data, count, stride, componentCount, box);
        break;
    case EVAVT_UNSIGNED_INT:
        typedBox<uint32_t>(data, count, stride, componentCount, box);
        break;
    case EVAVT_FLOAT:
        // The old content is dropped first, so the result covers these vertices and not the union
        // with an earlier box.
        box = core::aabbox3d<float>::empty();
        core::computeBoundingBox(data, count, stride, componentCount, box);
        break;
    default:
        break;
    }
}

void computeBoundingBoxWithTransformationByType(const void* data, uint32_t componentType, uint32_t count,
                                                uint32_t stride, uint32_t componentCount,
                                                const core::matrix4& transformation, core::aabbox3d<float>& box) {
    // Returns before the box is reset, so that the caller's box survives another component type.
    if (componentType != EVAVT_FLOAT) {
        return;
    }
    box = core::aabbox3d<float>::empty();
    core::computeBoundingBoxWithTransformation(data, count, stride, componentCount, transformation, box);
}

} // namespace vantor::video
