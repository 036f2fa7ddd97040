#include "Render/CZoneSceneNode.h"

#include "Render/CVeskSceneManager.h"

bool CZoneSceneNode::onRegisterSceneNodeInternal(const void* context) {
    if (auto* manager = dynamic_cast<CVeskSceneManager*>(getSceneManager())) {
        manager->SetCurrentZone(m_frusta);
    }
    return CEmptySceneNode::onRegisterSceneNodeInternal(context);
}
