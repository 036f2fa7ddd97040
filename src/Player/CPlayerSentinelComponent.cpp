#include "Player/CPlayerSentinelComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Scene/NodeSearch.h"

namespace {

CStatesSetComponent* SentinelStatesOf(const CGameObject* object) {
    return object != nullptr ? dynamic_cast<CStatesSetComponent*>(object->GetComponent(COMPONENT_STATE_SET)) : nullptr;
}

} // namespace

CPlayerSentinelComponent::CPlayerSentinelComponent(CGameObject* owner) : IComponent(owner) {
    m_enabled = false;
}

CPlayerSentinelComponent::~CPlayerSentinelComponent() {
    // The creature outlives the player object: its state set must not call a behaviour that is gone.
    StopListening();
}

void CPlayerSentinelComponent::StopListening() {
    // A destroyed creature took its state set with it; a slot reused since holds another object, whose state
    // set ignores the removal of a listener it does not have.
    if (CStatesSetComponent* states = SentinelStatesOf(ObjectHandle::OfSlot(m_listenedSlot).Get())) {
        states->GetStateEndListeners().Remove(this);
    }
    m_listenedSlot = 0;
}

void CPlayerSentinelComponent::AttachToSentinel(CGameObject* sentinel) {
    CStatesSetComponent* states = SentinelStatesOf(sentinel);
    if (states == nullptr) {
        return;
    }
    StopListening();
    m_sentinel = sentinel->GetHandle();
    for (int i = 0; i < kStateCount; ++i) {
        m_stateRows[static_cast<size_t>(i)] = states->FindState(kStateNames[i]);
    }
    states->GetStateEndListeners().Add(this);
    m_listenedSlot = static_cast<uint32_t>(m_sentinel.ToNumber() & CHandleTable::kIndexMask);
    m_cameraNode = FindCameraNode(sentinel->GetSceneNode().get(), nullptr);
}
