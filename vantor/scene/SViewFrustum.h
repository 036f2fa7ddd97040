#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/core/plane3d.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <limits>

namespace vantor::scene {

// A camera's view volume in world space: the camera position, six planes whose unit normals point out of the
// volume (a point p is inside a plane when normal . p + D <= 0) and the box of the position and the four far
// corners.
struct SViewFrustum {
    enum E_PLANE : int { VF_FAR = 0, VF_NEAR, VF_LEFT, VF_RIGHT, VF_BOTTOM, VF_TOP, VF_PLANE_COUNT };

    // Answers of the box tests.
    enum E_INTERSECTION : int { OUTSIDE = 0, INSIDE = 1, CROSSING = 2 };

    // How far along the view a far plane lies that a projection without one (an infinite far plane) leaves.
    static constexpr float kInfiniteFarDistance = 1e18f;

    core::vector3df cameraPosition;
    core::plane3df planes[VF_PLANE_COUNT] = {
        {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0},
    };
    core::aabbox3df boundingBox = core::aabbox3df::empty();

    // Takes the planes from the rows of a view-projection matrix, makes them unit length and outward, and
    // rebuilds the box around cameraPosition (set it first). A projection without a far plane leaves no far
    // row: the far plane then faces along the view, kInfiniteFarDistance beyond the camera.
    void setFrom(const core::matrix4& viewProjection);
    // The box of the camera position and the four far corners; a corner that does not exist counts as the
    // origin.
    void recalculateBoundingBox();

    // The common point of the far plane and two side planes; (0, 0, 0) when they do not meet.
    core::vector3df getFarLeftUp() const { return corner(VF_TOP, VF_LEFT); }
    core::vector3df getFarRightUp() const { return corner(VF_TOP, VF_RIGHT); }
    core::vector3df getFarLeftDown() const { return corner(VF_BOTTOM, VF_LEFT); }
    core::vector3df getFarRightDown() const { return corner(VF_BOTTOM, VF_RIGHT); }

    // The box against the frustum's box, then against the six planes: OUTSIDE, INSIDE or CROSSING. An empty box
    // is OUTSIDE.
    E_INTERSECTION intersectsEx(const core::aabbox3df& box) const;
    // The same against the far, left and right planes only.
    E_INTERSECTION intersectsExWithoutBoxTest3(const core::aabbox3df& box) const;
    // The box against the frustum's box alone: INSIDE when it lies within it, OUTSIDE when they are disjoint on
    // an axis, else CROSSING. An empty box is OUTSIDE.
    E_INTERSECTION intersectsBoundingBox(const core::aabbox3df& box) const;

private:
    core::vector3df corner(int first, int second) const;
    bool isDisjointFromBox(const core::aabbox3df& box) const;
    template <int Count> E_INTERSECTION testPlanes(const core::aabbox3df& box, const int (&indices)[Count]) const;
};

} // namespace vantor::scene
