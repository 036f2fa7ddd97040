#include "Level/CLevel.h"

#include "Events/GlobalEventManager.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Player/PlayerComponent.h"

namespace {
CLevel* s_level = nullptr;
}

CLevel* GetLevel() {
    return s_level;
}

CLevel::CLevel() {
    s_level = this;
}

CLevel::~CLevel() {
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        global->ClearPostedEvents();
        global->ApplyQueuedRemovals();
        global->Clear();
    }
    if (s_level == this) {
        s_level = nullptr;
    }
}

void CLevel::SetPooledSceneNode(int32_t index, const vantor::Ptr<vantor::scene::ISceneNode>& node) {
    if (index < 0) {
        return;
    }
    if (static_cast<size_t>(index) >= m_pooledSceneNodes.size()) {
        m_pooledSceneNodes.resize(static_cast<size_t>(index) + 1);
    }
    m_pooledSceneNodes[static_cast<size_t>(index)] = node;
}

vantor::Ptr<vantor::scene::ISceneNode> CLevel::AcquirePooledSceneNode(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= m_pooledSceneNodes.size()) {
        return nullptr;
    }
    vantor::Ptr<vantor::scene::ISceneNode> node;
    node.swap(m_pooledSceneNodes[static_cast<size_t>(index)]);
    if (node) {
        node->setVisible(true);
    }
    return node;
}

void CLevel::ReleasePooledSceneNode(int32_t index, const vantor::Ptr<vantor::scene::ISceneNode>& node) {
    if (node) {
        node->remove();
    }
    SetPooledSceneNode(index, node);
}

PlayerComponent* CLevel::GetPlayerComponent() const {
    if (m_player == nullptr) {
        return nullptr;
    }
    return static_cast<PlayerComponent*>(m_player->GetComponent(COMPONENT_PLAYER));
}
