/*
 * Answers what the power-up gives by reading its data record anew on each call, with a fallback
 * for each value when the record is absent. Only the amount can come from the object itself: its
 * own value is looked at first and needs no record. The weapon check builds on the weapon id and
 * asks the weapon manager.
 */
#include "Player/CPowerUpComponent.h"

#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentPowerUp.h"
#include "Player/CWeaponManager.h"

const CComponentPowerUp* CPowerUpComponent::GetPowerUpData() const {
    return ComponentDataCast<CComponentPowerUp>(m_data);
}

int32_t CPowerUpComponent::GetWeaponId() const {
    const CComponentPowerUp* data = GetPowerUpData();
    return data != nullptr ? data->weaponId : -1;
}

int32_t CPowerUpComponent::GetThrowableType() const {
    const CComponentPowerUp* data = GetPowerUpData();
    return data != nullptr ? data->throwableType : -1;
}

int32_t CPowerUpComponent::GetAmount() const {
    // Zero counts as set: an override of 0 gives 0 even when the data says 30.
    if (m_amountOverride >= 0) {
        return m_amountOverride;
    }
    const CComponentPowerUp* data = GetPowerUpData();
    return data != nullptr ? data->amount : 0;
}

int32_t CPowerUpComponent::GetRespawnDelay() const {
    const CComponentPowerUp* data = GetPowerUpData();
    return data != nullptr ? data->respawnDelay : -1;
}

bool CPowerUpComponent::HasWeapon() const {
    const int32_t weaponId = GetWeaponId();
    if (weaponId == -1) {
        return true;
    }
    const CWeaponManager* weapons = CWeaponManager::Get();
    return weapons != nullptr && weapons->IsWeaponAvailable(weapons->FindWeapon(weaponId));
}
