#include "AI/CLaserTurretAIComponent.h"

#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentLaserTurretAI.h"

namespace {

// The node of that name (any case) below the root; an empty name names no node (it would match an unnamed
// node, such as the model's root, and hide the whole turret).
vantor::Ptr<vantor::scene::ISceneNode> FindTurretLook(vantor::scene::ISceneNode* root,
                                                      const vantor::core::stringc& name) {
    if (root == nullptr || name.empty()) {
        return nullptr;
    }
    return root->getSceneNodeFromName(name.c_str());
}

void ShowTurretLook(const vantor::Ptr<vantor::scene::ISceneNode>& node, bool visible) {
    if (node) {
        node->setVisible(visible);
    }
}

} // namespace

const CComponentLaserTurretAI* CLaserTurretAIComponent::TurretData() const {
    return ComponentDataCast<CComponentLaserTurretAI>(m_data);
}

void CLaserTurretAIComponent::Init() {
    const CComponentLaserTurretAI* data = TurretData();
    vantor::scene::ISceneNode* root = m_owner->GetSceneNode().get();
    m_hostileLook = data != nullptr ? FindTurretLook(root, data->hostileNode) : nullptr;
    m_friendlyLook = data != nullptr ? FindTurretLook(root, data->friendlyNode) : nullptr;
    ShowLookOfSide();
}

void CLaserTurretAIComponent::Hack() {
    m_reacquire = true;
    if (IComponent* awareness = m_owner->GetComponent(COMPONENT_AWARENESS)) {
        awareness->Init();
    }
    ShowLookOfSide();
}

void CLaserTurretAIComponent::ShowLookOfSide() {
    ShowTurretLook(m_hostileLook, false);
    ShowTurretLook(m_friendlyLook, false);
    const bool hostile = (m_owner->GetTargetKindMask() & kPlayerTeamBit) != 0;
    ShowTurretLook(hostile ? m_hostileLook : m_friendlyLook, true);
}
