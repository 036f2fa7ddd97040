// The mounted gun's aim display: the weapon's crosshair, its range label and the colour of the gun's own sight.
#include "Physics/CPlayerMachineGunComponent.h"

#include "Objects/CGameObject.h"
#include "Player/CWeaponComponent.h"
#include "Scene/NodeSearch.h"

#include "vantor/video/E_SHADER_PARAMETER_VALUE_TYPE.h"

void CPlayerMachineGunComponent::DrawHud(int alpha) {
    if (CWeaponComponent* weapon = GetGunWeapon()) {
        const THitRecord aim = GetAimHit();
        weapon->DrawCrosshair(aim, false, m_aimPoint, alpha);
    }
}

vantor::video::SColor CPlayerMachineGunComponent::GetSightColor() {
    // The walking player's weapon manager sleeps while its player is on the gun: the gun's own aim says what
    // the player aims at.
    const CGameObject* aimed = m_aimObject.Get();
    const bool onTarget = aimed != nullptr && aimed->IsVisible() && aimed->IsActive() && !aimed->IsInvisible();
    return onTarget ? kSightOnTarget : kSightIdle;
}

void CPlayerMachineGunComponent::DrawRangeLabel() {
    CWeaponComponent* weapon = GetGunWeapon();
    if (weapon == nullptr) {
        return;
    }
    weapon->UpdateRangeLabel(GetAimHit(), m_outOfRange, m_aimDistanceSq);
    const vantor::video::SColor sight = GetSightColor();
    SetNodeTreeMaterialParameter(m_fxNode.get(), kSightParameter, vantor::video::ESPVT_COLOR, &sight.color);
}
