/*
 * Hides a named scene node when triggered and lets Update show it again after the wait set in the
 * data. The node look-up has to run first, because both steps do nothing without a node.
 */
#include "Player/CGrenadeTriggerComponent.h"

#include "GameThread/GameTime.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentGrenadeTrigger.h"
#include "Scene/NodeSearch.h"

CGrenadeTriggerComponent::~CGrenadeTriggerComponent() = default;

const CComponentGrenadeTrigger* CGrenadeTriggerComponent::GetTriggerData() const {
    return ComponentDataCast<CComponentGrenadeTrigger>(m_data);
}

void CGrenadeTriggerComponent::OnNodesChanged() {
    m_node = nullptr;
    const CComponentGrenadeTrigger* data = GetTriggerData();
    const vantor::Ptr<vantor::scene::ISceneNode> root = m_owner != nullptr ? m_owner->GetSceneNode() : nullptr;
    if (data != nullptr && root) {
        m_node = FindNodeByName(data->nodeName.c_str(), root.get());
    }
}

void CGrenadeTriggerComponent::Update(int /*elapsedMs*/) {
    const CComponentGrenadeTrigger* data = GetTriggerData();
    if (!m_node || data == nullptr) {
        return;
    }
    // Unsigned: the clock's wrap does not stop the wait.
    const uint32_t waited = static_cast<uint32_t>(GetTimeMs()) - static_cast<uint32_t>(m_triggerTimeMs);
    // Widened before the multiplication, so a large number of seconds does not overflow: 30 gives
    // 30000, and the node shows from 30001 ms on.
    const int64_t wait = static_cast<int64_t>(data->respawnSeconds) * 1000;
    if (static_cast<int64_t>(waited) > wait && !m_node->isVisible()) {
        m_node->setVisible(true);
    }
}

void CGrenadeTriggerComponent::Trigger() {
    if (!m_node) {
        return;
    }
    // A trigger during the wait starts it again from the beginning.
    m_triggerTimeMs = GetTimeMs();
    m_node->setVisible(false);
}
