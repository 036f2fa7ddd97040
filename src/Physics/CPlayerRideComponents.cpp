#include "Physics/CPlayerRideComponents.h"

#include "Objects/CGameObject.h"

void CPlayerCarComponent::EnterCar(CGameObject* car) {
    m_car = car != nullptr ? car->GetHandle() : ObjectHandle();
}

void CPlayerMachineGunComponent::AttachToGun(CGameObject* gun, int32_t seat) {
    m_gun = gun != nullptr ? gun->GetHandle() : ObjectHandle();
    m_seat = seat;
    m_leaving = false;
}

void CPlayerMechComponent::EnterMech(CGameObject* mech) {
    m_mech = mech != nullptr ? mech->GetHandle() : ObjectHandle();
}
