// What others ask of the soldier beyond its own frame: the target a script requests and the accuracy the AI
// hands to its weapons.
#include "AI/CNPCComponent.h"

#include "AI/CAIComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "Objects/CGameObject.h"

void CNPCComponent::SetTarget(CGameObject* target) {
    m_requestedTarget = target != nullptr ? target->GetHandle() : ObjectHandle{};
    // The AI picks its targets itself; it only has to look again when the request names someone new.
    if (target != nullptr && target != GetTarget() && m_ai != nullptr) {
        m_ai->RequestReevaluation();
    }
}

void CNPCComponent::SetWeaponAccuracy(float accuracy) {
    for (size_t i = 0; i < m_weapons.size(); ++i) {
        CGameObject* weapon = GetWeapon(i);
        auto* behaviour = weapon != nullptr
                              ? static_cast<CNPCWeaponComponent*>(weapon->GetComponent(CNPCWeaponComponent::kTypeId))
                              : nullptr;
        if (behaviour != nullptr) {
            behaviour->SetAccuracy(accuracy);
        }
    }
}
