// The values of the soldier's designer data and of its aggressiveness profile that the NPC's fire pass, cloak
// and self-destruct read.
#include "AI/CAIComponent.h"

#include "AI/CMachineGunAIComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAI.h"

int32_t CAIComponent::GetAttackDurationMin() const {
    const CComponentAI* data = GetAIData();
    return data != nullptr ? data->highCoverAttackMin : 0;
}

int32_t CAIComponent::GetAttackDurationMax() const {
    const CComponentAI* data = GetAIData();
    return data != nullptr ? data->highCoverAttackMax : 0;
}

bool CAIComponent::SelfDestructsInReach() const {
    const CComponentAI* data = GetAIData();
    return data != nullptr && data->switchD;
}

// The cloak's values are the three combat values and the fourth.
float CAIComponent::GetInvisibleTimeMin() const {
    const CComponentAI* data = GetAIData();
    return data != nullptr ? data->combatValue1 : 0.0f;
}

float CAIComponent::GetInvisibleTimeMax() const {
    const CComponentAI* data = GetAIData();
    return data != nullptr ? data->combatValue2 : 0.0f;
}

float CAIComponent::GetCloakCooldown() const {
    const CComponentAI* data = GetAIData();
    return data != nullptr ? data->combatValue3 : 0.0f;
}

float CAIComponent::GetCloakDamageThreshold() const {
    const CComponentAI* data = GetAIData();
    return data != nullptr ? data->combatValue4 : 0.0f;
}

void CAIComponent::ReleaseMachineGuns() {
    FreeQueuedMachineGuns();
    CGameObject* gun = m_current.kind == KIND_MACHINE_GUN ? m_current.object.Get() : nullptr;
    auto* gunAI =
        gun != nullptr ? static_cast<CMachineGunAIComponent*>(gun->GetComponent(COMPONENT_MACHINE_GUN_AI)) : nullptr;
    if (gunAI != nullptr && gunAI->GetUser() == m_owner) {
        gunAI->Release();
    }
}
