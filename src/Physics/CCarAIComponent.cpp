#include "Physics/CCarAIComponent.h"

#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentCarAI.h"
#include "Scene/NodeSearch.h"

vantor::Ptr<vantor::scene::ISceneNode> CCarAIComponent::FindMountNode() const {
    const auto* data = dynamic_cast<const CComponentCarAI*>(GetData());
    const vantor::Ptr<vantor::scene::ISceneNode> carNode = m_owner->GetSceneNode();
    if (data == nullptr || carNode == nullptr || data->name1.empty()) {
        return nullptr;
    }
    return FindNodeByName(data->name1.c_str(), carNode.get());
}
