/*
 * Derives a plane from the triangle's corners afresh on each call.
 */
#include "vantor/io/CTriangleAttribute.h"

#include <cmath>

namespace vantor::io {

core::plane3df CTriangleAttribute::getPlane() const {
    const core::triangle3df triangle = getTriangle();
    core::vector3df normal = triangle.getNormal();
    const float lengthSQ = normal.getLengthSQ();
    // Skipped for a zero normal, as dividing by 0 would give NaN.
    if (lengthSQ != 0.0f) {
        const float length = std::sqrt(lengthSQ);
        normal = core::vector3df(normal.X / length, normal.Y / length, normal.Z / length);
    }
    // Corner A (0, 0, 5) with normal (0, 0, 1) gives distance -5.
    return core::plane3df(normal, -normal.dotProduct(triangle.pointA));
}

} // namespace vantor::io
