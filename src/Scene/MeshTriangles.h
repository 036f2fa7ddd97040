#pragma once

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

namespace vantor::scene {
class CMeshBuffer;
}

// The positions and 16-bit triangle indices of a mesh buffer, read while both buffers are mapped. False (and
// nothing read) when the buffer is no indexed triangle list of that kind or a range lies outside its buffer.
// Indices are copied as they stand: callers check them against the vertex count.
bool ReadTriangleList(const vantor::scene::CMeshBuffer& buffer, std::vector<vantor::core::vector3df>& positions,
                      std::vector<uint16_t>& indices);
