/*
 * Rejects a box by the cheap bounding-box overlap first, then plane by plane, stopping at the
 * first plane that has it wholly outside.
 */
#include "Render/FrustumCulling.h"

using vantor::scene::SViewFrustum;

bool IsBoxInFrustum(const SViewFrustum& frustum, const vantor::core::aabbox3df& box) {
    if (!BoxesOverlap(box, frustum.boundingBox)) {
        return false;
    }
    for (const int plane : {SViewFrustum::VF_LEFT, SViewFrustum::VF_RIGHT, SViewFrustum::VF_FAR}) {
        if (IsBoxOutsidePlane(box, frustum.planes[plane])) {
            return false;
        }
    }
    return true;
}

bool IsBoxInFrustumPlanes(const SViewFrustum& frustum, const vantor::core::aabbox3df& box) {
    if (!BoxesOverlap(box, frustum.boundingBox)) {
        return false;
    }
    for (const vantor::core::plane3df& plane : frustum.planes) {
        if (IsBoxOutsidePlane(box, plane)) {
            return false;
        }
    }
    // A box near a frustum corner can miss the frustum yet be outside no single plane, so true is
    // conservative.
    return true;
}
