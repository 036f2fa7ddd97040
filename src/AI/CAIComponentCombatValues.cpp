// The values of the soldier's designer data that its body reads: the fire pass, the cloak, the self-destruct,
// the evasive moves and the split. Each answers a neutral value (off, 0) when the soldier has no data.
#include "AI/CAIComponent.h"

#include "AI/CMachineGunAIComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAI.h"

// The duration comes from the record's high-cover attack fields, and the soldier's posture is not
// checked here. Without data both ends of the range are 0.
int32_t CAIComponent::GetAttackDurationMin() const {
    const CComponentAI* data = GetAIData();
    return data != nullptr ? data->highCoverAttackMin : 0;
}

int32_t CAIComponent::GetAttackDurationMax() const {
    const CComponentAI* data = GetAIData();
    return data != nullptr ? data->highCoverAttackMax : 0;
}

// The null test comes first, so the switch is read only when there is a record; a soldier without
// data gets false.
bool CAIComponent::SelfDestructsInReach() const {
    const CComponentAI* data = GetAIData();
    return data != nullptr && data->switchD;
}

bool CAIComponent::MayTrySpecialsWhileBusy() const {
    const CComponentAI* data = GetAIData();
    return data != nullptr && data->switchA;
}

bool CAIComponent::MayDash() const {
    const CComponentAI* data = GetAIData();
    return data != nullptr && data->switchB;
}

bool CAIComponent::SeeksCoverInTheOpen() const {
    const CComponentAI* data = GetAIData();
    return data != nullptr && data->switchE;
}

bool CAIComponent::DashesToCover() const {
    const CComponentAI* data = GetAIData();
    return data != nullptr && data->switchH;
}

bool CAIComponent::MaySplit() const {
    const CComponentAI* data = GetAIData();
    return data != nullptr && data->switchI;
}

float CAIComponent::GetRollChance() const {
    const CComponentAI* data = GetAIData();
    return data != nullptr ? data->rollChance : 0.0f;
}

int32_t CAIComponent::GetEvasionCooldownMin() const {
    const CComponentAI* data = GetAIData();
    return data != nullptr ? data->evasionCooldownMin : 0;
}

// Without data this answers -1 while the minimum answers 0, so the maximum lies below the minimum:
// a caller that draws from the range must cope with 0 to -1.
int32_t CAIComponent::GetEvasionCooldownMax() const {
    const CComponentAI* data = GetAIData();
    return data != nullptr ? data->evasionCooldownMax : -1;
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

// Waiting orders are handled first, then the one being carried out, which has already left the
// queue. The current order itself stays in its slot; only its gun is given up.
void CAIComponent::ReleaseMachineGuns() {
    FreeQueuedMachineGuns();
    // The kind is tested before the handle is used, because other orders keep a target, align or
    // thrown object in the same field.
    CGameObject* gun = m_current.kind == KIND_MACHINE_GUN ? m_current.object.Get() : nullptr;
    auto* gunAI =
        gun != nullptr ? static_cast<CMachineGunAIComponent*>(gun->GetComponent(COMPONENT_MACHINE_GUN_AI)) : nullptr;
    // The gun is released only if this soldier is its user. If another soldier holds it by now, it
    // stays theirs.
    if (gunAI != nullptr && gunAI->GetUser() == m_owner) {
        gunAI->Release();
    }
}
