/*
 * Answers the culling walk's two tests by turning a culling kind into one of the frustum's box
 * tests. Both entry points settle the kinds that need no box first, then pass the frustum's answer
 * through one counting step that updates the shared context.
 */
#include "vantor/scene/SCameraContext.h"

#include <limits>

namespace vantor::scene {

namespace {

int testBox(const SViewFrustum& frustum, uint32_t kind, const core::aabbox3df& box) {
    switch (kind) {
    case EAC_BOX:
        return frustum.intersectsBoundingBox(box);
    case EAC_FRUSTUM_BOX:
    case EAC_FRUSTUM_SPHERE:
        return frustum.intersectsEx(box);
    case EAC_FRUSTUM_FAR_SIDES:
        return frustum.intersectsExWithoutBoxTest3(box);
    default:
        return SViewFrustum::CROSSING;
    }
}

int countTest(SCameraContext& context, int answer) {
    ++context.tests;
    if (answer == SViewFrustum::OUTSIDE) {
        ++context.rejections;
    }
    return answer;
}

} // namespace

int SCameraContext::STraits::testNode(SCameraContext& context, ISceneNode& node) {
    const uint32_t kind = node.getFlags() & ESNF_CULLING_MASK;
    // Returning before the camera or box is read leaves both counters unchanged.
    if (kind == EAC_OFF) {
        return SViewFrustum::CROSSING;
    }
    return countTest(context, testBox(context.camera->getViewFrustum(), kind, node.getTransformedBoundingBox()));
}

int SCameraContext::STraits::testData(SCameraContext& context, ISceneNode& node, const void* data) {
    const uint32_t kind = node.getAutomaticCulling(data);
    if (kind == EAC_OFF) {
        return SViewFrustum::CROSSING;
    }
    // This kind must be caught here: testBox has no case for it, and its default would accept the
    // part.
    if (kind == EAC_ALWAYS_CULLED) {
        return SViewFrustum::OUTSIDE;
    }
    core::aabbox3df box = core::aabbox3df::empty();
    node.getTransformedBoundingBox(data, box);
    return countTest(context, testBox(context.camera->getViewFrustum(), kind, box));
}

} // namespace vantor::scene
