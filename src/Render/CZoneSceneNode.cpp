#include "Render/CZoneSceneNode.h"

#include "Render/CVeskSceneManager.h"

#include <vector>

bool CZoneSceneNode::onRegisterSceneNodeInternal(const void* context) {
    if (auto* manager = dynamic_cast<CVeskSceneManager*>(getSceneManager())) {
        manager->SetCurrentZone(m_frusta);
    }
    return CEmptySceneNode::onRegisterSceneNodeInternal(context);
}

void CZoneSceneNode::DestroyBatchGroup(BatchGroup& group) {
    group.batchNode = nullptr;
    group.set.Reset();
    // Swapped with empty vectors so that their storage goes too (assigning {} keeps the capacity).
    std::vector<BatchObjInfo>().swap(group.infos);
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>>().swap(group.nodes);
}
