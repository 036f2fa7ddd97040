#pragma once

#include "vantor/core/aabbox3d.h"
#include "vantor/core/plane3d.h"
#include "vantor/scene/SViewFrustum.h"

// The box tests of the game's culling. Boxes that touch on a face count as overlapping; an empty box overlaps
// nothing.

// True when the two boxes overlap on every axis.
inline bool BoxesOverlap(const vantor::core::aabbox3df& box, const vantor::core::aabbox3df& other) {
    return box.MaxEdge.X >= other.MinEdge.X && box.MaxEdge.Y >= other.MinEdge.Y && box.MaxEdge.Z >= other.MinEdge.Z &&
           box.MinEdge.X <= other.MaxEdge.X && box.MinEdge.Y <= other.MaxEdge.Y && box.MinEdge.Z <= other.MaxEdge.Z;
}

// True when the box lies wholly on the outer side of the plane: its corner of the smallest signed distance
// (per axis the minimum where the normal is zero or positive, else the maximum) is in front of it.
inline bool IsBoxOutsidePlane(const vantor::core::aabbox3df& box, const vantor::core::plane3df& plane) {
    const vantor::core::vector3df& n = plane.Normal;
    const vantor::core::vector3df nearest(n.X >= 0.0f ? box.MinEdge.X : box.MaxEdge.X,
                                          n.Y >= 0.0f ? box.MinEdge.Y : box.MaxEdge.Y,
                                          n.Z >= 0.0f ? box.MinEdge.Z : box.MaxEdge.Z);
    return plane.getDistanceTo(nearest) > 0.0f;
}

// The camera-style test: the box overlaps the frustum's box and is outside none of the far and two side
// planes (near, bottom and top are not tested). True means possibly visible.
inline bool IsBoxInFrustum(const vantor::scene::SViewFrustum& frustum, const vantor::core::aabbox3df& box) {
    using vantor::scene::SViewFrustum;
    return BoxesOverlap(box, frustum.boundingBox) && !IsBoxOutsidePlane(box, frustum.planes[SViewFrustum::VF_LEFT]) &&
           !IsBoxOutsidePlane(box, frustum.planes[SViewFrustum::VF_RIGHT]) &&
           !IsBoxOutsidePlane(box, frustum.planes[SViewFrustum::VF_FAR]);
}

// The full test: the box overlaps the frustum's box and is outside none of its six planes. The side planes
// come first: within the frustum's box they are the ones that leave most boxes out.
inline bool IsBoxInFrustumPlanes(const vantor::scene::SViewFrustum& frustum, const vantor::core::aabbox3df& box) {
    using vantor::scene::SViewFrustum;
    return BoxesOverlap(box, frustum.boundingBox) && !IsBoxOutsidePlane(box, frustum.planes[SViewFrustum::VF_LEFT]) &&
           !IsBoxOutsidePlane(box, frustum.planes[SViewFrustum::VF_RIGHT]) &&
           !IsBoxOutsidePlane(box, frustum.planes[SViewFrustum::VF_BOTTOM]) &&
           !IsBoxOutsidePlane(box, frustum.planes[SViewFrustum::VF_TOP]) &&
           !IsBoxOutsidePlane(box, frustum.planes[SViewFrustum::VF_FAR]) &&
           !IsBoxOutsidePlane(box, frustum.planes[SViewFrustum::VF_NEAR]);
}
