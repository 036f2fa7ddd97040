// The loadout's ammunition perk on a weapon of the inventory.
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"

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
