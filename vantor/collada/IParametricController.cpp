/*
 * Builds the parametric controller that a packed record describes and holds the helpers its
 * concrete kinds share. create picks the class by the record's type and drops the object if fail
 * was called on it during construction. To measure what a blend produces, setWeights comes first
 * and sampleMarker second, since the latter evaluates the tree with whatever weights the blender
 * then holds.
 */
#include "vantor/collada/IParametricController.h"

#include "vantor/ILogSink.h"
#include "vantor/collada/CCircularParametricController.h"
#include "vantor/collada/CParametricController3d.h"
#include "vantor/collada/CPlanarParametricController.h"
#include "vantor/collada/CSceneNodeAnimatorBlender.h"
#include "vantor/collada/CSphericalParametricController.h"
#include "vantor/os/Printer.h"
#include "vantor/scene/ISceneNode.h"

#include <algorithm>

namespace vantor::collada {

// Sets the name before a derived constructor body runs, so that fail can already print it; a
// record without a name gets the empty text.
IParametricController::IParametricController(const TResRef<anim_pack::SController>& record) {
    const char* name = record.get(anim_pack::SController::name);
    m_name = name != nullptr ? name : "";
    m_type = record.get(anim_pack::SController::type);
}

Ptr<IParametricController> IParametricController::create(const TResRef<anim_pack::SController>& record,
                                                        const std::vector<SClipReference>& clipReferences) {
    Ptr<IParametricController> controller;
    switch (record.get(anim_pack::SController::type)) {
    case EPT_CIRCULAR:
        controller = new CCircularParametricController(record, clipReferences);
        break;
    case EPT_PLANAR:
        controller = new CPlanarParametricController(record, clipReferences);
        break;
    case EPT_SPHERICAL:
        controller = new CSphericalParametricController(record, clipReferences);
        break;
    case EPT_3D:
        controller = new CParametricController3d(record, clipReferences);
        break;
    default:
        return nullptr;
    }
    // A constructor has no return value to report a bad record with, so the flag set by fail is
    // read here, and the controller is released when the local Ptr goes.
    return controller->hasFailed() ? nullptr : controller;
}

void IParametricController::fail(const char* why) {
    os::Printer::logf(ELL_WARNING, "parametric controller \"%s\" is not made: %s", m_name.c_str(), why);
    m_failed = true;
}

// On false, out keeps its old value. The sign is tested before the cast, which would turn -1 into
// a huge number.
bool IParametricController::lookUpClip(const std::vector<SClipReference>& clipReferences, int32_t index,
                                       SClipReference& out) {
    if (index < 0 || static_cast<size_t>(index) >= clipReferences.size()) {
        return false;
    }
    out = clipReferences[static_cast<size_t>(index)];
    return true;
}

// Children past n are set to 0 so that no weight of an earlier sample stays in the blend: with
// count 3 and weights {0.25, 0.75}, the third child gets 0.
void IParametricController::setWeights(const SParametricSamplingContext& context, const float* weights, uint32_t n) {
    if (context.blender == nullptr) {
        return;
    }
    const uint32_t count = std::min({context.count, 4u, context.blender->getBlender().getWeightCount()});
    for (uint32_t j = 0; j < count; ++j) {
        context.blender->setWeight(j, j < n ? weights[j] : 0.0f);
    }
}

bool IParametricController::sampleMarker(const SParametricSamplingContext& context, bool direction,
                                         core::vector3df& out) {
    if (context.root == nullptr || context.markerUID == nullptr) {
        os::Printer::logf(ELL_WARNING, "parametric controller: sampling context without a tree or a marker");
        return false;
    }
    // Rewinds each clip so that samples with different weights are taken at the same moment; the
    // timelines are not put back afterwards.
    for (uint32_t i = 0; i < std::min(context.count, 4u); ++i) {
        if (context.animators[i] != nullptr && context.animators[i]->getTimelineController() != nullptr) {
            scene::ITimelineController* timeline = context.animators[i]->getTimelineController().get();
            timeline->setTime(timeline->getStart());
        }
    }
    context.root->onAnimate(0);
    // The marker's position is read in world space, so the absolute transforms must be refreshed
    // after the animators have moved the nodes.
    context.root->updateAbsolutePositionTree(true);
    const Ptr<scene::ISceneNode> marker = context.root->getSceneNodeFromUID(context.markerUID);
    if (marker == nullptr) {
        os::Printer::logf(ELL_WARNING, "parametric controller: marker \"%s\" not found", context.markerUID);
        return false;
    }
    if (!direction) {
        out = marker->getAbsolutePosition();
    } else if (marker->getParent() != nullptr) {
        out = marker->getAbsolutePosition() - marker->getParent()->getAbsolutePosition();
        out.normalize();
    } else {
        out = {};
    }
    return true;
}

} // namespace vantor::collada
