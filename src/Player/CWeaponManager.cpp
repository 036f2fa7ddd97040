#include "Player/CWeaponManager.h"

#include "Math/CapsuleTests.h"

void CWeaponManager::SetContactFactor(float factor) {
    ::SetContactFactor(factor);
}
