// What the HUD reads of the jeep: its gun's recharge and its crosshair.
#include "Physics/CPlayerJeepComponent.h"

#include "Multiplayer/GameMpManager.h"
#include "Physics/CVehicleCarComponent.h"
#include "Player/CWeaponComponent.h"

// Without a vehicle the helper receives a null gun, and the result for that case is left to it.
float CPlayerJeepComponent::GetRechargeFraction(int mode) const {
    const CVehicleCarComponent* car = GetVehicle();
    return VehicleGunRechargeFraction(car != nullptr ? car->GetGun() : nullptr, mode);
}

CGameObject* CPlayerJeepComponent::GetDriverObject() const {
    const CVehicleCarComponent* car = GetVehicle();
    return car != nullptr ? car->GetDriver() : nullptr;
}

// In multiplayer only the player in the driver's seat sees the HUD. The null test comes first, so
// an empty seat does not count as a match.
bool CPlayerJeepComponent::IsHudShown() const {
    return !GameMpManager::IsMultiplayerGame() || (GetDriverObject() != nullptr && GetDriverObject() == m_owner);
}

// Draws nothing without a vehicle or a gun on it.
void CPlayerJeepComponent::DrawHud(int alpha) {
    const CVehicleCarComponent* car = GetVehicle();
    CWeaponComponent* gun = car != nullptr ? car->GetGun() : nullptr;
    if (gun == nullptr || !IsHudShown()) {
        return;
    }
    gun->DrawCrosshairCentre(m_crosshairX, m_crosshairY, m_crosshairColor.color, alpha);
}
