// The mounted gun's aim display: the weapon's crosshair, its range label and the colour of the gun's own sight.
#include "Physics/CPlayerMachineGunComponent.h"

#include "Objects/CGameObject.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Scene/NodeSearch.h"

#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

#include <vector>

void CPlayerMachineGunComponent::DrawHud(int alpha) {
    if (CWeaponComponent* weapon = GetGunWeapon()) {
        const THitRecord aim = GetAimHit();
        weapon->DrawCrosshair(aim, false, m_aimPoint, alpha);
    }
}

vantor::video::SColor CPlayerMachineGunComponent::GetSightColor() {
    // The walking player's weapon manager keeps aiming from the player's eye while the player is on the gun.
    const CWeaponManager* weapons = Walker() != nullptr ? Walker()->GetWeaponManager() : nullptr;
    const CGameObject* aimed = weapons != nullptr ? weapons->GetAimedObject() : nullptr;
    const bool onTarget = aimed != nullptr && aimed->IsVisible() && aimed->IsActive() && !aimed->IsInvisible();
    return onTarget ? kSightOnTarget : kSightIdle;
}

void CPlayerMachineGunComponent::DrawRangeLabel() {
    if (CWeaponComponent* weapon = GetGunWeapon()) {
        weapon->UpdateRangeLabel(GetAimHit(), m_outOfRange, m_aimDistanceSq);
    }
    const vantor::video::SColor sight = GetSightColor();
    // The colour in whatever colour form each material keeps its "Ambient"; materials without it are skipped.
    std::vector<vantor::Ptr<vantor::video::CMaterial>> materials;
    CollectMeshMaterials(m_fxNode.get(), materials);
    for (const vantor::Ptr<vantor::video::CMaterial>& material : materials) {
        const uint16_t id = material->getMaterialRenderer()->getParameterID(kSightParameter);
        if (id != vantor::video::CMaterialRenderer::kNoParameter) {
            material->setParameterCvtColor(id, 0, sight);
        }
    }
}
