#include "Render/CCoronaSceneNode.h"

#include <algorithm>

CCoronaSceneNode::CCoronaSceneNode(int32_t id)
    : ISceneNode(id, vantor::core::vector3df(0.0f, 0.0f, 0.0f), vantor::core::quaternion(),
                 vantor::core::vector3df(1.0f, 1.0f, 1.0f)) {}

vantor::Ptr<vantor::scene::ISceneNode> CCoronaSceneNode::clone() {
    const vantor::Ptr<CCoronaSceneNode> copy(new CCoronaSceneNode(getID()));
    copy->cloneMembers(*this);
    copy->m_box = m_box;
    copy->m_minScale = m_minScale;
    copy->m_minDistance = m_minDistance;
    copy->m_maxDistance = m_maxDistance;
    return copy;
}

float CCoronaSceneNode::getSizeFactor(float cameraDistance) const {
    const float factor = m_minDistance > 0.0f ? std::min(cameraDistance, m_maxDistance) / m_minDistance : 1.0f;
    return std::max(factor, m_minScale);
}
