#include "Render/CCustomColladaCameraSceneNode.h"

#include "vantor/collada/DatabaseRecords.h"

#include <algorithm>

using vantor::core::vector3df;

CCustomColladaCameraSceneNode::CCustomColladaCameraSceneNode(
    const vantor::collada::CColladaDatabase& database, const vantor::collada::TResRef<vantor::collada::SCamera>& record)
    : CColladaCameraSceneNode(database, record) {
    // The base set the record's near value before this class's setter was in place.
    setZNear(getZNear());
}

void CCustomColladaCameraSceneNode::setZNear(float zNear) {
    CColladaCameraSceneNode::setZNear(std::max(zNear, kMinimumNear));
}

bool CCustomColladaCameraSceneNode::onRegisterSceneNodeInternal(const void* context) {
    const vantor::collada::TResRef<vantor::collada::SCamera>& record = getCameraRecord();
    if (getTargetNode() != nullptr) {
        // The target camera's registration targets the node and turns the camera to look at it.
        return CColladaCameraSceneNode::onRegisterSceneNodeInternal(context);
    }
    if (!m_keepTarget && record) {
        const vector3df position = getAbsolutePosition();
        const float k = std::max({position.X, position.Y, position.Z, 1.0f});
        const auto look = record.get(vantor::collada::SCamera::look);
        setTarget(getAbsoluteTransformation().transformVect(vector3df(look[0], look[1], look[2]) * k));
    }
    if (!m_keepUpVector && record) {
        const auto up = record.get(vantor::collada::SCamera::up);
        setUpVector(getAbsoluteTransformation().rotateVect(vector3df(up[0], up[1], up[2])));
    }
    // Past the target camera's own step, which would point the camera down its -Z axis.
    vantor::scene::CCameraSceneNode::onRegisterSceneNodeInternal(context);
    return true;
}
