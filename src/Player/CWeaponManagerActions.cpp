// The actions the special powers and items play on the weapon in hand.
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"

bool CWeaponManager::PlayWeaponAnimation(const char* stateName, bool /*putAwayFirst*/) {
    // The put-away comes with the weapon's switching; the action plays at once meanwhile.
    CWeaponComponent* weapon = GetCurrentWeapon();
    return weapon != nullptr && stateName != nullptr && weapon->PlayPowerAnimation(stateName);
}

void CWeaponManager::ApplyLoadoutAmmoPerk(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_inventory.size()) {
        return;
    }
    CWeaponComponent* weapon = m_inventory[static_cast<size_t>(index)].weapon;
    if (weapon == nullptr) {
        return;
    }
    weapon->EmptyClip(0);
    weapon->SetReserve(weapon->GetMaxReserve(), 0);
}
