#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"

#include <cstdint>

namespace vantor::video {

// The float box of count strided vertices whose components have the given E_VERTEX_ATTRIBUTE_VALUE_TYPE: the
// box is computed in the component type (an empty box starting at the type's extremes) and converted. Another
// type leaves the box unchanged.
void computeBoundingBoxByType(const void* data, uint32_t componentType, uint32_t count, uint32_t stride,
                              uint32_t componentCount, core::aabbox3d<float>& box);
// The same with every vertex transformed; only float components (other types leave the box unchanged).
void computeBoundingBoxWithTransformationByType(const void* data, uint32_t componentType, uint32_t count,
                                                uint32_t stride, uint32_t componentCount,
                                                const core::matrix4& transformation, core::aabbox3d<float>& box);

} // namespace vantor::video
