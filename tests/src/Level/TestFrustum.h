#pragma once

#include "vantor/scene/SViewFrustum.h"

#include <cmath>

// A camera at the origin looking along +z with a 90-degree view, the far plane at z = farDistance.
inline vantor::scene::SViewFrustum MakeTestFrustum(float farDistance = 100.0f) {
    using vantor::core::plane3df;
    using vantor::scene::SViewFrustum;
    const float a = 1.0f / std::sqrt(2.0f);
    SViewFrustum frustum;
    frustum.cameraPosition = {0, 0, 0};
    frustum.planes[SViewFrustum::VF_FAR] = plane3df(0, 0, 1, -farDistance);
    frustum.planes[SViewFrustum::VF_NEAR] = plane3df(0, 0, -1, 0.1f);
    frustum.planes[SViewFrustum::VF_LEFT] = plane3df(-a, 0, -a, 0);
    frustum.planes[SViewFrustum::VF_RIGHT] = plane3df(a, 0, -a, 0);
    frustum.planes[SViewFrustum::VF_BOTTOM] = plane3df(0, -a, -a, 0);
    frustum.planes[SViewFrustum::VF_TOP] = plane3df(0, a, -a, 0);
    frustum.recalculateBoundingBox();
    return frustum;
}
