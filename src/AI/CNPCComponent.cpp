#include "AI/CNPCComponent.h"

#include "Objects/CGameObject.h"

void CNPCComponent::SetTarget(CGameObject* target) {
    m_target = target != nullptr ? target->GetHandle() : ObjectHandle{};
}

void CNPCComponent::SetLinked(bool linked) {
    m_flags = linked ? (m_flags | FLAG_LINKED) : (m_flags & ~static_cast<uint32_t>(FLAG_LINKED));
}

void CNPCComponent::ResetActions(bool /*all*/) {}
