#include "AI/CNPCComponent.h"

#include "Objects/CGameObject.h"

void CNPCComponent::SetTarget(CGameObject* target) {
    m_target = target != nullptr ? target->GetHandle() : ObjectHandle{};
}
