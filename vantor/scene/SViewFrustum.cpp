/*
 * Builds a world-space view volume from a matrix and classifies axis-aligned boxes against it. The
 * planes are extracted first, then the enclosing box is derived from their far corners and the
 * camera position. Box tests read both, so a change to either the position or the planes needs a
 * rebuild before the next test. Plane tests use the enclosing box as a cheap first rejection.
 */
#include "vantor/scene/SViewFrustum.h"

namespace vantor::scene {

namespace {

// Row r of a matrix stored column by column: (m[r], m[4 + r], m[8 + r], m[12 + r]).
core::plane3df rowCombination(const core::matrix4& m, int r, float sign) {
    return {m[3] + sign * m[r], m[7] + sign * m[4 + r], m[11] + sign * m[8 + r], m[15] + sign * m[12 + r]};
}

} // namespace

void SViewFrustum::setFrom(const core::matrix4& m) {
    // The combinations are positive inside the volume; the negative scale below turns them
    // outward. With an identity matrix the far row starts as (0, 0, -1, 1) and becomes (0, 0, 1,
    // -1), so z <= 1 is inside.
    planes[VF_FAR] = rowCombination(m, 2, -1.0f);
    planes[VF_NEAR] = rowCombination(m, 2, 1.0f);
    planes[VF_LEFT] = rowCombination(m, 0, 1.0f);
    planes[VF_RIGHT] = rowCombination(m, 0, -1.0f);
    planes[VF_BOTTOM] = rowCombination(m, 1, 1.0f);
    planes[VF_TOP] = rowCombination(m, 1, -1.0f);
    for (core::plane3df& plane : planes) {
        const float length = plane.Normal.getLength();
        // A zero row stays zero instead of being divided by zero, which lets the far plane check
        // below recognise it.
        if (length != 0.0f) {
            const float scale = -1.0f / length;
            plane.Normal *= scale;
            plane.D *= scale;
        }
    }
    if (planes[VF_FAR].Normal.getLengthSQ() == 0.0f) {
        // No far plane: face along the view (against the near plane's outward normal), far beyond the camera.
        const core::vector3df along = -planes[VF_NEAR].Normal;
        planes[VF_FAR] = core::plane3df(along, -along.dotProduct(cameraPosition) - kInfiniteFarDistance);
    }
    // This comes last because the corners are cut from the final far plane, including a
    // substituted one.
    recalculateBoundingBox();
}

core::vector3df SViewFrustum::corner(int first, int second) const {
    core::vector3df point;
    if (!planes[VF_FAR].getIntersectionWithPlanes(planes[first], planes[second], point)) {
        return core::vector3df(0.0f, 0.0f, 0.0f);
    }
    return point;
}

void SViewFrustum::recalculateBoundingBox() {
    boundingBox.reset(cameraPosition);
    boundingBox.addInternalPoint(getFarLeftUp());
    boundingBox.addInternalPoint(getFarRightUp());
    boundingBox.addInternalPoint(getFarLeftDown());
    boundingBox.addInternalPoint(getFarRightDown());
}

bool SViewFrustum::isDisjointFromBox(const core::aabbox3df& box) const {
    // The comparisons are strict, so boxes that merely touch are not disjoint.
    return box.MinEdge.X > boundingBox.MaxEdge.X || box.MinEdge.Y > boundingBox.MaxEdge.Y ||
           box.MinEdge.Z > boundingBox.MaxEdge.Z || box.MaxEdge.X < boundingBox.MinEdge.X ||
           box.MaxEdge.Y < boundingBox.MinEdge.Y || box.MaxEdge.Z < boundingBox.MinEdge.Z;
}

template <int Count>
SViewFrustum::E_INTERSECTION SViewFrustum::testPlanes(const core::aabbox3df& box, const int (&indices)[Count]) const {
    if (isDisjointFromBox(box)) {
        return OUTSIDE;
    }
    bool crossed = false;
    for (const int index : indices) {
        const core::plane3df& plane = planes[index];
        const core::vector3df& n = plane.Normal;
        // The corner nearest the inner side, then the one farthest from it.
        const core::vector3df nearest(n.X >= 0.0f ? box.MinEdge.X : box.MaxEdge.X,
                                      n.Y >= 0.0f ? box.MinEdge.Y : box.MaxEdge.Y,
                                      n.Z >= 0.0f ? box.MinEdge.Z : box.MaxEdge.Z);
        // With normal (1, 0, 0) and D = -10, a box spanning X 12 to 15 has its nearest corner at
        // distance 2 and is rejected. One spanning 8 to 12 gives -2, then 2 for the farthest
        // corner, and crosses.
        if (plane.getDistanceTo(nearest) > 0.0f) {
            return OUTSIDE;
        }
        const core::vector3df farthest(n.X >= 0.0f ? box.MaxEdge.X : box.MinEdge.X,
                                       n.Y >= 0.0f ? box.MaxEdge.Y : box.MinEdge.Y,
                                       n.Z >= 0.0f ? box.MaxEdge.Z : box.MinEdge.Z);
        if (plane.getDistanceTo(farthest) > 0.0f) {
            // The loop goes on after a crossing because a later plane may still reject the box.
            crossed = true;
        }
    }
    return crossed ? CROSSING : INSIDE;
}

SViewFrustum::E_INTERSECTION SViewFrustum::intersectsEx(const core::aabbox3df& box) const {
    static constexpr int all[] = {VF_FAR, VF_NEAR, VF_LEFT, VF_RIGHT, VF_BOTTOM, VF_TOP};
    return testPlanes(box, all);
}

SViewFrustum::E_INTERSECTION SViewFrustum::intersectsExWithoutBoxTest3(const core::aabbox3df& box) const {
    // INSIDE from this set says nothing about the near, bottom and top planes.
    static constexpr int farAndSides[] = {VF_FAR, VF_LEFT, VF_RIGHT};
    return testPlanes(box, farAndSides);
}

SViewFrustum::E_INTERSECTION SViewFrustum::intersectsBoundingBox(const core::aabbox3df& box) const {
    if (box.isEmpty()) {
        return OUTSIDE; // nothing to draw: never "inside"
    }
    // Equal edges count as contained. No plane is consulted, so INSIDE here can include a box that
    // lies outside the slanted sides.
    if (box.MinEdge.X >= boundingBox.MinEdge.X && box.MinEdge.Y >= boundingBox.MinEdge.Y &&
        box.MinEdge.Z >= boundingBox.MinEdge.Z && box.MaxEdge.X <= boundingBox.MaxEdge.X &&
        box.MaxEdge.Y <= boundingBox.MaxEdge.Y && box.MaxEdge.Z <= boundingBox.MaxEdge.Z) {
        return INSIDE;
    }
    return isDisjointFromBox(box) ? OUTSIDE : CROSSING;
}

} // namespace vantor::scene
