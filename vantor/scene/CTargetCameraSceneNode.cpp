#include "vantor/scene/CTargetCameraSceneNode.h"

#include "vantor/core/QuaternionFromMatrix.h"
#include "vantor/core/buildCameraLookAtMatrix.h"

namespace vantor::scene {

bool CTargetCameraSceneNode::onRegisterSceneNodeInternal(const void* context) {
    if (m_targetNode) {
        const core::vector3df target = m_targetNode->getAbsolutePosition();
        setTarget(target);
        updateAbsolutePositionTree(false);
        const core::vector3df position = getAbsolutePosition();
        if (target != position) {
            // Turn the node so that its -Z axis points at the target: the orientation is the inverse (the
            // transpose) of the rotation part of a look-at view.
            core::matrix4 view;
            core::buildCameraLookAtMatrix(view, core::vector3df(0.0f, 0.0f, 0.0f), target - position, getUpVector());
            core::quaternion orientation;
            setRotation(QuaternionFromMatrix(orientation, view.getTransposed()));
        }
    } else {
        setTarget(getAbsoluteTransformation().transformVect(core::vector3df(0.0f, 0.0f, -100.0f)));
    }
    return CCameraSceneNode::onRegisterSceneNodeInternal(context);
}

} // namespace vantor::scene
