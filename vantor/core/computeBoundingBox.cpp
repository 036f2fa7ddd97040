/*
 * Picks the element type of the bounding-box templates from a value type number known only at run
 * time. Integer streams are measured in their own type through a temporary box, while float
 * streams write straight into the caller's box. The variant with a matrix takes float data only.
 */
#include "vantor/core/computeBoundingBox.h"

namespace vantor::core {

namespace {

// Converts just the two finished corners, so the comparisons stay exact for large integers. For
// example, int32_t values 16777216 and 16777217 are told apart while measuring, though both
// corners become 16777216.0f afterwards.
template <class T>
void widenedBox(const void* data, uint32_t componentCount, uint32_t stride, uint32_t count, aabbox3d<float>& box) {
    aabbox3d<T> typed;
    computeBoundingBox(data, componentCount, stride, count, typed);
    box.MinEdge.set(static_cast<float>(typed.MinEdge.X), static_cast<float>(typed.MinEdge.Y),
                    static_cast<float>(typed.MinEdge.Z));
    box.MaxEdge.set(static_cast<float>(typed.MaxEdge.X), static_cast<float>(typed.MaxEdge.Y),
                    static_cast<float>(typed.MaxEdge.Z));
}

} // namespace

// Shorts (-5, 2, 7) and (3, -1, 7) with type 2 give the corners (-5, -1, 7) and (3, 2, 7). The
// integers are not scaled to a unit range.
void computeBoundingBoxByType(const void* data, uint32_t valueType, uint32_t componentCount, uint32_t stride,
                              uint32_t count, aabbox3d<float>& box) {
    switch (valueType) {
    case 0:
        widenedBox<int8_t>(data, componentCount, stride, count, box);
        break;
    case 1:
        widenedBox<uint8_t>(data, componentCount, stride, count, box);
        break;
    case 2:
        widenedBox<int16_t>(data, componentCount, stride, count, box);
        break;
    case 3:
        widenedBox<uint16_t>(data, componentCount, stride, count, box);
        break;
    case 4:
        widenedBox<int32_t>(data, componentCount, stride, count, box);
        break;
    case 5:
        widenedBox<uint32_t>(data, componentCount, stride, count, box);
        break;
    case 6:
        computeBoundingBox(data, componentCount, stride, count, box);
        break;
    default:
        break;
    }
}

void computeBoundingBoxWithTransformationByType(const void* data, uint32_t valueType, uint32_t componentCount,
                                                uint32_t stride, uint32_t count, aabbox3d<float>& box,
                                                const matrix4& matrix) {
    // Callers that may pass another type must set box beforehand, since nothing reports that it
    // was left alone.
    if (valueType == 6) {
        computeBoundingBoxWithTransformation(data, componentCount, stride, count, box, matrix);
    }
}

} // namespace vantor::core
