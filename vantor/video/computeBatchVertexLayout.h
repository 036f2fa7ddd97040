#pragma once

#include "vantor/video/SShaderVertexAttributeDef.h"

#include <cstdint>
#include <vector>

namespace vantor::video {

// Where one shader input lives in a batch vertex.
struct SBatchVertexElement {
    uint8_t attribute;
    uint16_t offset;
    uint16_t valueType; // E_VERTEX_ATTRIBUTE_VALUE_TYPE
    uint16_t componentCount;
};

struct SBatchVertexLayout {
    std::vector<SBatchVertexElement> elements;
    uint16_t stride = 0;
};

// The packed batch vertex of a shader's inputs, in the shader's order: positions, normals, tangents and
// binormals as three floats and texture coordinates as two, each at a multiple of 4; colours as four unsigned
// bytes and the instance id as one, at the running offset; skin weights and indices are not placed. The stride
// is rounded up to 4 once a float input was placed.
SBatchVertexLayout computeBatchVertexLayout(const SShaderVertexAttributeDef* inputs, uint32_t inputCount);

} // namespace vantor::video
