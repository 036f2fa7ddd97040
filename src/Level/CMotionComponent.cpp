#include "Level/CMotionComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Navigation/CNavMesh.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentMotion.h"

CMotionComponent::CMotionComponent(CGameObject* owner) : IComponent(owner) {
    m_query = GetNavMeshQueryPool().ReserveElement();
    if (m_owner != nullptr) {
        m_owner->AddMessageListener(this);
    }
}

CMotionComponent::~CMotionComponent() {
    GetNavMeshQueryPool().Release(m_query);
    if (m_owner != nullptr) {
        m_owner->RemoveMessageListener(this);
    }
}

const CComponentMotion* CMotionComponent::GetMotionData() const {
    return ComponentDataCast<CComponentMotion>(m_data);
}

void CMotionComponent::Init() {
    OnNodesChanged();
}

void CMotionComponent::OnNodesChanged() {
    const CComponentMotion* data = GetMotionData();
    const auto* animation = dynamic_cast<const CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
    if (data == nullptr || animation == nullptr) {
        return;
    }
    for (size_t i = 0; i < m_clips.size(); ++i) {
        m_clips[i] = animation->FindClip(data->clips[i].clip.c_str());
    }
}

void CMotionComponent::Reset() {
    m_mode = 0;
    // The other two clips keep their indices until the next resolve.
    m_clips[0] = -1;
    m_clips[1] = -1;
    m_speed = 0.0f;
}

void CMotionComponent::Update(int /*elapsedMs*/) {
    // Idle: nothing starts a movement.
}

void CMotionComponent::OnMessage(int message, void* /*parameter*/) {
    if (message == kMessageOwnerDied || message == kMessageStop) {
        m_mode = 0;
        m_turnFlags = 0;
        m_lift = 0.0f;
        m_liftMax = 0.0f;
        m_liftRate = 0.0f;
    }
    // Root-motion steps (message 2) only advance a clip-driven movement, which never runs.
}

void CMotionComponent::OnSceneNodeLoaded() {
    const CComponentMotion* data = GetMotionData();
    auto* animation = dynamic_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
    if (data != nullptr && animation != nullptr) {
        animation->SetRootMotionNode(data->name.c_str());
    }
}

bool CMotionComponent::GetPathEnd(vantor::core::vector3df& out) const {
    if (m_mode == 0 || m_query == nullptr) {
        return false;
    }
    out = m_query->endPoint;
    return true;
}
