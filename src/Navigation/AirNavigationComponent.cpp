#include "Navigation/AirNavigationComponent.h"

#include "Objects/CGameObject.h"

void AirNavigationComponent::StopMoving() {
    if (!m_moving) {
        return;
    }
    m_moving = false;
    m_lastVelocity = m_velocity;
    m_velocity = vantor::core::vector3df();
    for (int i = 0; i < m_listeners.GetCount(); ++i) {
        m_listeners.Get(i)->OnMessage(kMessageStopped, nullptr);
    }
}

void AirNavigationComponent::SyncRotation() {
    m_rotation = m_owner->GetRotation();
}
