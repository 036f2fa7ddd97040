#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/core/triangle3d.h"

#include <cstdint>

namespace vantor::scene {

// A caller's provider of collision triangles.
class ITriangleSource : public virtual IReferenceCounted {
public:
    // How many triangles the source holds.
    virtual uint32_t getTriangleCount() const = 0;
    // Writes at most arraySize of the triangles that may lie in the box, transformed by the matrix when one is
    // given, and reports how many it wrote.
    virtual void getTriangles(core::triangle3df* triangles, uint32_t arraySize, uint32_t& outCount,
                              const core::aabbox3df& box, const core::matrix4* transform) const = 0;
};

} // namespace vantor::scene
