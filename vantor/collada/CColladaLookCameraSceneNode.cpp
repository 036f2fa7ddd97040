#include "vantor/collada/CColladaLookCameraSceneNode.h"

#include <algorithm>
#include <array>

namespace vantor::collada {

bool CColladaLookCameraSceneNode::onRegisterSceneNodeInternal(const void* context) {
    const core::matrix4& m = getAbsoluteTransformation();
    const std::array<float, 3> up = getCameraRecord().get(SCamera::up);
    const std::array<float, 3> look = getCameraRecord().get(SCamera::look);
    setUpVector(m.rotateVect(core::vector3df(up[0], up[1], up[2])));
    const core::vector3df position = m.getTranslation();
    // Any distance of at least 1 gives the same view direction; the largest coordinate keeps the target
    // clear of the position.
    const float s = std::max({position.X, position.Y, position.Z, 1.0f});
    setTarget(m.transformVect(core::vector3df(look[0], look[1], look[2]) * s));
    return scene::CCameraSceneNode::onRegisterSceneNodeInternal(context);
}

} // namespace vantor::collada
